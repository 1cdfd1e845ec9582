// The whole show on a small virtual desktop: the main window runs modally on a thread of its
// own (the program's main thread), with a picture folder of solid-colour pictures, the
// platform clock sped up, and the visible screen and the engine's state read back.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/main_dlg.h"
#include "app/messages.h"
#include "settings/settings.h"
#include "engine/picture_list.h"
#include "engine/wallpaper.h"
#include "platform/ddraw/driver_profile.h"
#include "platform/ddraw/present_backend.h"
#include "platform/kernel/kernel.h"
#include "platform/user/message_box.h"
#include "platform/virtual/virtual_desktop.h"
#include "platform/virtual/virtual_message_box.h"
#include "platform/user/system_params.h"
#include "tests/engine_wallpaper/wallpaper_scene.h"

namespace enginetest {

using platform::desktop::DisplayMode;

// 0x00RRGGBB of a solid picture, as the screen shows it.
inline std::uint32_t Rgb(COLORREF c) {
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// Waits (real time) until `done` answers true; false when `realMs` passed first.
inline bool WaitUntil(const std::function<bool()>& done, int realMs = 20000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return true;
}

class EngineScenario : public ::testing::Test {
 protected:
  static constexpr COLORREF kUserColour = RGB(58, 110, 165);  // the desktop's default colour

  void SetUp() override {
    previousScale_ = GetTimeScale();
    SetTimeScale(0.01);
    static int folderCount = 0;
    const char* home = ::getenv("VELLORA_TEST_HOME");
    const std::filesystem::path base(home ? home : "/tmp");
    folder_ = base / ("show-" + std::to_string(::getpid()) + "-" + std::to_string(++folderCount));
    std::filesystem::create_directories(folder_);
    snapshots_ = folder_.string() + "-snapshots";
    ::setenv("VELLORA_SNAPSHOT_DIR", snapshots_.c_str(), 1);
    std::strncpy(settings_.folder, folder_.c_str(), sizeof settings_.folder - 1);
    settings_.interval = 1;
    settings_.intervalUnit = 0;  // seconds
    settings_.fit = 0;
    settings_.position = 1;  // Center
    settings_.order = 0;
    settings_.transitionsOn = false;
    settings_.autoMove = false;
    settings_.alwaysActive = false;
    settings_.locked = false;
    CSettings::WriteSettingDword(settings_names::kPictureIndex, 0);
    platform::virtual_desktop::ClearMessageBoxRecords();
    UseDisplay(160, 120);
  }

  void TearDown() override {
    if (running_.joinable()) Quit();
    mainWindow_.reset();
    platform::ddraw::ResetDisplayEmulation();
    platform::desktop::ResetDesktopState();
    SetTimeScale(previousScale_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    std::filesystem::remove_all(snapshots_, ignored);
  }

  // The desktop's display mode and the driver.
  static void UseDisplay(int width, int height, platform::ddraw::DriverProfile profile = {}) {
    platform::desktop::ResetDesktopState();
    platform::desktop::SetDisplayMode(DisplayMode{width, height, 32, 60});
    platform::ddraw::ResetDisplayEmulation();
    platform::ddraw::SetDriverProfile(profile);
  }

  void AddSolidPicture(const std::string& name, int width, int height, COLORREF colour) {
    wallpapertest::WriteBmp24(folder_ / name, width, height, [colour](int, int) { return colour; });
  }
  void AddBrokenPicture(const std::string& name) {
    std::ofstream(folder_ / name, std::ios::binary) << "not a picture at all";
  }
  // The folder's pictures in the order the show takes them.
  std::vector<std::string> ListOrder() const {
    CPictureList list(settings_);
    list.ScanFolder(folder_.c_str());
    std::vector<std::string> names;
    for (const std::string& path : list.Pictures()) names.push_back(std::filesystem::path(path).filename());
    return names;
  }
  static int IndexOf(const std::vector<std::string>& names, const std::string& name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return static_cast<int>(i);
    }
    return -1;
  }

  // Runs the main window on its own thread until its first picture is shown (or the run ended).
  void Start() {
    RegisterQuorrelMessages();
    mainWindow_ = std::make_unique<CMainDlg>(settings_);
    modalResult_ = kStillRunning;
    running_ = std::thread([this] { modalResult_ = mainWindow_->DoModal(); });
    ASSERT_TRUE(WaitUntil([this] { return mainWindow_->PicturesShown() > 0 || modalEnded(); }));
  }
  bool modalEnded() const { return modalResult_ != kStillRunning; }

  // Quit as the tray menu's command does; the run must end and leave no thread running.
  void Quit() {
    if (HWND window = mainWindow_->Handle()) PostMessage(window, WM_COMMAND, kCommandQuit, 0);
    if (!WaitUntil([this] { return modalEnded(); }, 60000)) {
      ADD_FAILURE() << "the main window did not close";
      std::abort();  // a hanging run must not hang the suite
    }
    running_.join();
    EXPECT_EQ(mainWindow_->RunningThreads(), 0) << "a thread was left running";
  }

  CMainDlg& Main() { return *mainWindow_; }
  std::shared_ptr<CWallpaper> Wallpaper() { return mainWindow_->Engine().Wallpaper(); }
  int CurrentIndex() {
    auto wallpaper = Wallpaper();
    return wallpaper ? wallpaper->CurrentIndex() : -1;
  }
  ShowState State() { return mainWindow_->State(); }
  void PostEngine(WPARAM code, LPARAM argument = 0) { PostMessage(mainWindow_->Handle(), WM_ENGINE, code, argument); }

  // Until the show has come to rest on a picture (Idle), at most `realMs`.
  bool WaitForState(ShowState state, int realMs = 20000) {
    return WaitUntil([&] { return State() == state; }, realMs);
  }

  static platform::ddraw::XrgbImage Screen() { return platform::ddraw::CaptureVisibleScreen(); }
  static std::uint32_t CentrePixel() {
    const auto screen = Screen();
    return screen.At(screen.width / 2, screen.height / 2);
  }

  CSettings settings_;
  std::filesystem::path folder_;
  std::string snapshots_;

 private:
  static constexpr INT_PTR kStillRunning = -12345;
  std::unique_ptr<CMainDlg> mainWindow_;
  std::thread running_;
  std::atomic<INT_PTR> modalResult_{kStillRunning};
  double previousScale_ = 1;
};

}  // namespace enginetest
