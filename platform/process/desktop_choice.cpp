/*
 * Turns the environment and the table of desktops into one open backend. The table rows are first
 * paired with the values of their display variables, then ChooseDesktop picks a name, a warning or
 * a refusal without opening a backend or printing. MakeChosenDesktop acts on that result: it
 * prints, ends the process or opens the backend, with the virtual desktop as the fallback. Posting
 * to shows is separate and goes through the table without making a choice.
 */
#include "platform/process/desktop_choice.h"

#include <cstdio>
#include <cstdlib>

namespace platform::process {
namespace {

std::string NameList(const std::vector<DesktopCandidate>& candidates) {
  std::string list;
  for (const DesktopCandidate& candidate : candidates) list += (list.empty() ? "" : " or ") + candidate.name;
  return list;
}

const char* DisplayOf(const DesktopEntry& entry) {
  return entry.displayVariable ? std::getenv(entry.displayVariable) : nullptr;
}

std::vector<DesktopCandidate> CandidatesOfTheEnvironment() {
  std::vector<DesktopCandidate> candidates;
  for (const DesktopEntry& entry : DesktopTable()) {
    // The display is a borrowed getenv pointer, so the candidates are meant to be used before the
    // environment changes.
    candidates.push_back(DesktopCandidate{entry.name, DisplayOf(entry), entry.displayAnswers, entry.unsuitable});
  }
  return candidates;
}

// The lookup result is used unchecked: the table must keep its virtual row.
std::shared_ptr<desktop::DesktopBackend> OpenVirtual() { return FindDesktop(kVirtualDesktopName)->open(nullptr); }

}  // namespace

DesktopChoice ChooseDesktop(const char* forced, const std::vector<DesktopCandidate>& candidates) {
  DesktopChoice choice;
  if (forced && *forced) {
    for (const DesktopCandidate& candidate : candidates) {
      // The match is exact and case-sensitive, and a forced name wins without its display being
      // asked.
      if (candidate.name == forced) {
        choice.name = candidate.name;
        return choice;
      }
    }
    choice.warning = std::string("vellora: VELLORA_DESKTOP=") + forced + " names no desktop (" +
                     NameList(candidates) + "); choosing by the displays that answer";
  }
  for (const DesktopCandidate& candidate : candidates) {
    // Skips desktops that need no display, such as the virtual one, so its first place in the
    // table does not make it win.
    if (!candidate.answers || !candidate.display || !*candidate.display) continue;
    switch (candidate.answers(candidate.display)) {
      case desktop::DisplayAnswer::Answers:
        choice.name = candidate.name;
        return choice;
      case desktop::DisplayAnswer::Unsuitable:
        // The name stays empty and later candidates are not asked, so an unsuitable Wayland
        // display is not passed over for X11.
        choice.refusal = candidate.unsuitable ? candidate.unsuitable : "vellora: the " + candidate.name +
                                                                           " desktop cannot hold the show";
        return choice;
      case desktop::DisplayAnswer::Silent:
        // Leaves the switch only; the loop goes on. With a silent WAYLAND_DISPLAY and an answering
        // DISPLAY, the result is x11.
        break;
    }
  }
  choice.name = kVirtualDesktopName;
  return choice;
}

std::shared_ptr<desktop::DesktopBackend> MakeChosenDesktop() {
  const DesktopChoice choice = ChooseDesktop(std::getenv("VELLORA_DESKTOP"), CandidatesOfTheEnvironment());
  if (!choice.warning.empty()) std::fprintf(stderr, "%s\n", choice.warning.c_str());
  if (!choice.refusal.empty()) {
    std::fprintf(stderr, "%s\n", choice.refusal.c_str());
    // _Exit neither flushes streams nor runs exit handlers and static destructors, so buffered
    // output is written out first.
    std::fflush(nullptr);
    std::_Exit(kNoDesktopExitCode);
  }
  if (choice.name == kVirtualDesktopName) return OpenVirtual();
  const DesktopEntry* chosen = FindDesktop(choice.name);
  const char* display = chosen ? DisplayOf(*chosen) : nullptr;
  if (chosen && chosen->open) {
    // A forced desktop arrives here without its display having been asked, so a null backend is an
    // expected result and leads to the fallback below.
    if (auto backend = chosen->open(display)) return backend;
  }
  std::fprintf(stderr, "vellora: the %s desktop could not be opened on display \"%s\"; running on the virtual desktop\n",
               choice.name.c_str(), display ? display : "");
  return OpenVirtual();
}

int PostToShowsOnDesktop(const std::string& name, std::uint32_t wParam, std::int32_t lParam) {
  int reached = 0;
  for (const DesktopEntry& entry : DesktopTable()) {
    const char* display = DisplayOf(entry);
    // Rows without a transport or a set display add nothing; VELLORA_DESKTOP plays no part here.
    if (entry.postToShows && display && *display) reached += entry.postToShows(display, name, wParam, lParam);
  }
  return reached;
}

}  // namespace platform::process
