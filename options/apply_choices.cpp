/*
 * Turns the live settings into the choices the options sheet shows, and turns edited choices back
 * into settings, stored values and work for the running show. ChoicesOfSettings builds a
 * SheetChoices with the help of TickedOfList; ApplySheetChoices compares such a value with the
 * settings and acts on what differs. Auto move and fit travel as posted messages, so their
 * settings fields are not assigned here and may still be old when the function returns.
 */
#include "options/apply_choices.h"

#include <algorithm>
#include <array>
#include <span>

#include "options/options_host.h"
#include "transitions/catalogue.h"
#include "settings/more_formats.h"
#include "settings/settings.h"

namespace {

constexpr const char* kMenuMessageName = "Quorrel_Menu";
// "Quorrel_Menu" commands of the sheet.
constexpr WPARAM kToggleAutoMove = 1;
constexpr WPARAM kFitImage = 3;
constexpr WPARAM kFullSize = 4;

// Posting returns before the main window has handled the command, so a caller cannot count on its
// effect yet.
void PostMenuCommand(const COptionsHost& host, WPARAM code) {
  ::PostMessage(host.MainWindow(), RegisterWindowMessage(kMenuMessageName), code, 0);
}

void ApplyAlwaysActive(CSettings& settings, COptionsHost& host, bool on) {
  CSettings::PublishFlag(settings_names::kAlwaysActiveMutex, settings.alwaysActiveMutex, on);
  if (on && !host.AutoMoveRunning()) host.ResumeAutoMoveOnce();
  settings.alwaysActive = on;
}

}  // namespace

// Identifiers start at 1 and list items at 0: the words {3, 1} with a count of 2 tick items 2 and
// 0. A negative count reads nothing, and one beyond the span stops at its end.
std::vector<bool> TickedOfList(std::span<const std::uint32_t> words, std::int64_t count) {
  std::vector<bool> ticked(transitions::TransitionCatalogue().size(), false);
  const std::int64_t used = std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(words.size()));
  for (std::int64_t i = 0; i < used; ++i) {
    if (transitions::FindTransition(words[i])) ticked[words[i] - 1] = true;  // any other ticks nothing
  }
  return ticked;
}

SheetChoices ChoicesOfSettings(const CSettings& settings) {
  SheetChoices choices;
  std::uint32_t words[kTransitionListWords];
  for (std::size_t i = 0; i < kTransitionListWords; ++i) words[i] = settings.transitionList[i];
  choices.ticked = TickedOfList(words, static_cast<std::int64_t>(settings.transitionCount.Get()));
  choices.transitionTime = settings.transitionTime;
  choices.page = COptions::ChoicesOf(settings);
  return choices;
}

void ApplySheetChoices(CSettings& settings, COptionsHost& host, const SheetChoices& choices) {
  // std::vector<bool> packs its items and cannot back a span of bool, so the ticks are copied into
  // a plain array first.
  std::array<bool, kTransitionListWords> states{};
  const std::size_t count = std::min(choices.ticked.size(), states.size());
  std::copy_n(choices.ticked.begin(), count, states.begin());
  settings.SaveTransitionList(std::span<const bool>(states.data(), count));
  if (choices.transitionTime != settings.transitionTime) {
    settings.transitionTime = choices.transitionTime;
    CSettings::WriteSettingDword(settings_names::kTransitionTime, settings.transitionTime);
  }
  const COptions::Choices& page = choices.page;
  settings.interval = page.interval;
  // The command is a toggle, so it is posted only when the choice differs from the current state;
  // otherwise it would reverse it.
  if ((page.autoMove != 0) != settings.autoMove) PostMenuCommand(host, kToggleAutoMove);
  if ((page.alwaysActive != 0) != settings.alwaysActive) ApplyAlwaysActive(settings, host, page.alwaysActive != 0);
  if ((page.runAtStartup != 0) != settings.runAtStartup) settings.SetRunAtStartup(page.runAtStartup != 0);
  if (page.fit != settings.fit) PostMenuCommand(host, page.fit == 1 ? kFitImage : kFullSize);
  settings.order = page.order;
  settings.position = page.position;
  settings.intervalUnit = page.intervalUnit;
  // Auto move comes from the page because its posted toggle may not have run; always active and
  // run at startup were dealt with above and are read back from the settings.
  settings.options = (settings.alwaysActive ? kOptionAlwaysActive : 0) | (page.autoMove ? kOptionAutoMove : 0) |
                     (settings.runAtStartup ? kOptionRunAtStartup : 0) |
                     (settings.transitionsOn ? kOptionTransitions : 0);
  const bool moreFormatsChanged = (page.moreFormats != 0) != MoreFormatsOn();
  // Stored before either scan below, since the scan's result depends on it.
  if (moreFormatsChanged) StoreMoreFormats(page.moreFormats != 0);
  // A change in letter case alone does not count as a new folder.
  if (!EqualIgnoringCase(page.folder.c_str(), settings.folder)) {
    const std::size_t length = std::min(page.folder.size(), sizeof settings.folder - 1);
    page.folder.copy(settings.folder, length);
    settings.folder[length] = '\0';
    host.ScanFolder(settings.folder);
    CSettings::WriteSettingString(settings_names::kFolder, settings.folder);
  } else if (moreFormatsChanged) {
    host.ScanFolder(settings.folder);  // the same folder, with more or fewer of its files
  }
  CSettings::WriteSettingDword(settings_names::kInterval, static_cast<DWORD>(settings.interval.Get()));
  CSettings::WriteSettingDword(settings_names::kIntervalUnit, static_cast<DWORD>(settings.intervalUnit.Get()));
  CSettings::WriteSettingDword(settings_names::kFit, static_cast<DWORD>(page.fit));
  CSettings::WriteSettingDword(settings_names::kOrder, static_cast<DWORD>(settings.order.Get()));
  CSettings::WriteSettingDword(settings_names::kPosition, static_cast<DWORD>(settings.position.Get()));
  CSettings::WriteSettingDword(settings_names::kOptions, settings.options);
}
