#include "platform/process/desktop_choice.h"

#include <cstdio>
#include <cstdlib>


namespace platform::process {
namespace {

std::vector<std::string> KnownNames() {
  std::vector<std::string> names;
  for (const DesktopEntry& entry : DesktopTable()) names.emplace_back(entry.name);
  return names;
}

std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : " or ") + name;
  return list;
}

std::shared_ptr<desktop::DesktopBackend> OpenVirtual() { return FindDesktop(kVirtualDesktopName)->open(nullptr); }

}  // namespace

std::string ChooseDesktopName(const DesktopRequest& request, const std::vector<std::string>& known,
                              bool (*displayAnswers)(const char* display), std::string* warning) {
  if (request.forced && *request.forced) {
    for (const std::string& name : known) {
      if (name == request.forced) return name;
    }
    if (warning) {
      *warning = std::string("vellora: VELLORA_DESKTOP=") + request.forced + " names no desktop (" +
                 NameList(known) + "); choosing by $DISPLAY";
    }
  }
  if (displayAnswers && request.display && *request.display && displayAnswers(request.display)) {
    return kX11DesktopName;
  }
  return kVirtualDesktopName;
}

std::shared_ptr<desktop::DesktopBackend> MakeChosenDesktop() {
  const DesktopRequest request{std::getenv("VELLORA_DESKTOP"), std::getenv("DISPLAY")};
  const DesktopEntry* x11 = FindDesktop(kX11DesktopName);
  std::string warning;
  const std::string name = ChooseDesktopName(request, KnownNames(), x11 ? x11->displayAnswers : nullptr, &warning);
  if (!warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
  if (name == kVirtualDesktopName) return OpenVirtual();
  const DesktopEntry* chosen = FindDesktop(name);
  if (chosen && chosen->open) {
    if (auto backend = chosen->open(request.display)) return backend;
  }
  std::fprintf(stderr, "vellora: the %s desktop could not be opened on display \"%s\"; running on the virtual desktop\n",
               name.c_str(), request.display ? request.display : "");
  return OpenVirtual();
}

int PostToShowsOnDesktop(const std::string& name, std::uint32_t wParam, std::int32_t lParam) {
  const char* display = std::getenv("DISPLAY");
  int reached = 0;
  for (const DesktopEntry& entry : DesktopTable()) {
    if (entry.postToShows && display && *display) reached += entry.postToShows(display, name, wParam, lParam);
  }
  return reached;
}

}  // namespace platform::process
