// The options sheet on the virtual desktop: a host that records what the sheet asks of the
// show, a main window that collects the posted commands, and a way to act while the sheet's
// modal run is on (the actions run from the sheet's own message loop).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "options/main_options.h"
#include "platform/shell/folder_chooser.h"
#include "platform/shell/open_target.h"
#include "platform/user/control_input.h"
#include "platform/user/controls.h"
#include "platform/user/message_box.h"
#include "platform/virtual/virtual_message_box.h"
#include "platform/user/queue_integration.h"
#include "platform/user/template_dialogs.h"
#include "res/program_resources.h"
#include "tests/app_settings/stored_values.h"

namespace options_test {

inline std::optional<DWORD> StoredDwordOf(const char* name) {
  auto value = ReadStored(HKEY_CURRENT_USER, kSettingsKey, name);
  if (!value || value->type != REG_DWORD || value->data.size() != 4) return std::nullopt;
  DWORD number = 0;
  std::memcpy(&number, value->data.data(), 4);
  return number;
}

class RecordingHost : public COptionsHost {
 public:
  HWND MainWindow() const override { return mainWindow; }
  bool AutoMoveRunning() const override { return autoMoveRunning; }
  void ResumeAutoMoveOnce() override { ++resumes; }
  void ScanFolder(const char* folder) override { scanned.emplace_back(folder); }
  std::atomic<bool>& OptionsOpen() override { return optionsOpen; }
  void AbortHeavyTransition() override { ++aborts; }

  HWND mainWindow = nullptr;
  bool autoMoveRunning = false;
  int resumes = 0;
  int aborts = 0;
  std::vector<std::string> scanned;
  std::atomic<bool> optionsOpen{false};
};

class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the sheet and runs `inside` once its modal run is on; `inside` must end the run
  // (OK, Cancel, Escape) or leave it to the close box, which the sheet then gets. Answers whether
  // a sheet ran.
  bool RunSheet(const std::function<void(CMainOptions& sheet)>& inside);
  // The "Quorrel_Menu" codes posted to the main window so far.
  std::vector<WPARAM> PostedMenuCodes();
  static HWND Page(CMainOptions& sheet, int index) { return sheet.Tabs().Page(index)->Handle(); }
  static bool ApplyEnabled(CMainOptions& sheet) {
    return IsWindowEnabled(GetDlgItem(sheet.Handle(), res::kSheetApply)) != FALSE;
  }
  static std::string Text(HWND dialog, int id);
  std::vector<std::string> MessageTexts();

  CSettings settings;
  RecordingHost host;
};

}  // namespace options_test
