// The desktop's input reaching the running show: wheel notches and keys on the desktop's icon
// view through the hooks, the eight commands with their published flags, focus freezing an
// automatic movement, a shell restart, and Quit from a state and with the options sheet open.
#include "app/desktop_input.h"
#include "app/desktop_windows.h"
#include "app/wallpaper_watcher.h"
#include "options/disable_question_dlg.h"
#include "platform/kernel/kernel.h"
#include "platform/user/template_dialogs.h"
#include "res/program_resources.h"
#include "tests/app_engine/engine_scenario.h"
#include "tests/app_engine/shell_access.h"

namespace enginetest {
namespace {

constexpr COLORREF kRed = RGB(200, 20, 20);
constexpr COLORREF kGreen = RGB(20, 200, 20);
constexpr COLORREF kBlue = RGB(20, 20, 200);
constexpr COLORREF kGrey = RGB(120, 120, 120);

class DesktopScenario : public EngineScenario {
 protected:
  void SetUp() override {
    EngineScenario::SetUp();
    res::RegisterProgramResources();
    platform::user::InstallTemplateDialogBuilder();
    settings_.interval = 5;
    settings_.intervalUnit = 2;  // hours: no change of its own during a test
  }
  void AddFour() {
    AddSolidPicture("a.bmp", 40, 30, kRed);
    AddSolidPicture("b.bmp", 40, 30, kGreen);
    AddSolidPicture("c.bmp", 40, 30, kBlue);
    AddSolidPicture("d.bmp", 40, 30, kGrey);
  }
  COLORREF ColourAt(int index) {
    const std::string name = ListOrder().at(static_cast<std::size_t>(index));
    return name == "a.bmp" ? kRed : name == "b.bmp" ? kGreen : name == "c.bmp" ? kBlue : kGrey;
  }
  // Starts on the list's second picture, at rest.
  void StartOnSecond() {
    CSettings::WriteSettingDword(settings_names::kPictureIndex, 1);
    Start();
    ASSERT_TRUE(WaitForState(ShowState::Idle));
    ASSERT_EQ(CurrentIndex(), 1);
  }
  void Wheel(int delta) {
    const auto high = static_cast<WPARAM>(static_cast<WORD>(static_cast<short>(delta))) << 16;
    PostMessage(Main().Handle(), g_msgQuorrelWheel, high, 0);
  }
  void Menu(WPARAM code) { PostMessage(Main().Handle(), g_msgQuorrelMenu, code, 0); }
  // The open question: a dialog with its Yes button (the main window is a dialog too).
  static HWND FindQuestion() {
    for (HWND dialog = FindWindowEx(nullptr, nullptr, WC_DIALOG, nullptr); dialog;
         dialog = FindWindowEx(nullptr, dialog, WC_DIALOG, nullptr)) {
      if (GetDlgItem(dialog, kDisableQuestionYes)) return dialog;
    }
    return nullptr;
  }
  // Until `shown` pictures have been shown and the show is at rest again.
  bool WaitForRestAfter(LONG shown) {
    return WaitUntil([&] { return Main().PicturesShown() >= shown && State() == ShowState::Idle; });
  }
};

// A notch down shows the next picture, a notch up the previous one; any other amount re-shows
// the picture on the screen. Locked, the wheel changes nothing.
TEST_F(DesktopScenario, WheelNotchesAtRest) {
  AddFour();
  struct Case {
    int delta;
    int index;  // from 1
  };
  const Case cases[] = {{-120, 2}, {120, 0}, {-240, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("delta " + std::to_string(c.delta));
    StartOnSecond();
    const LONG shown = Main().PicturesShown();
    Wheel(c.delta);
    ASSERT_TRUE(WaitForRestAfter(shown + 1));
    EXPECT_EQ(CurrentIndex(), c.index);
    EXPECT_EQ(CentrePixel(), Rgb(ColourAt(c.index)));
    Quit();
  }
  settings_.locked = true;
  StartOnSecond();
  const LONG shown = Main().PicturesShown();
  Wheel(-120);
  EXPECT_FALSE(WaitUntil([&] { return Main().PicturesShown() > shown; }, 1500));
  EXPECT_EQ(CurrentIndex(), 1);
}

// Space and Page Down on the desktop's icon view act as a notch down, Page Up as a notch up:
// they reach the show only through the hooks the show installed there.
TEST_F(DesktopScenario, KeysOnTheDesktopStepThePictures) {
  AddFour();
  struct Case {
    WPARAM key;
    int index;
  };
  const Case cases[] = {{VK_SPACE, 2}, {VK_NEXT, 2}, {VK_PRIOR, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("key " + std::to_string(c.key));
    StartOnSecond();
    const LONG shown = Main().PicturesShown();
    HWND iconView = FindDesktopIconView();
    ASSERT_NE(iconView, nullptr);
    PostMessage(iconView, WM_KEYDOWN, c.key, 1);
    ASSERT_TRUE(WaitForRestAfter(shown + 1));
    EXPECT_EQ(CurrentIndex(), c.index);
    Quit();
  }
}

// Each toggling command flips its setting and publishes the flag by its named mutex; a second
// one flips both back.
TEST_F(DesktopScenario, CommandsToggleTheirPublishedFlags) {
  AddFour();
  StartOnSecond();
  struct Case {
    WPARAM code;
    const char* mutex;
    SharedSetting<bool>* setting;
  };
  const Case cases[] = {
      {kToggleAutoMove, settings_names::kAutoMoveMutex, &settings_.autoMove},
      {kToggleTransitions, settings_names::kTransitionsMutex, &settings_.transitionsOn},
      {kToggleLock, settings_names::kLockMutex, &settings_.locked},
      {kToggleAlwaysActive, settings_names::kAlwaysActiveMutex, &settings_.alwaysActive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mutex);
    for (bool expected : {true, false}) {
      Menu(c.code);
      EXPECT_TRUE(WaitUntil([&] { return NamedMutexExists(c.mutex) == expected; }, 5000));
      EXPECT_TRUE(WaitUntil([&] { return c.setting->Get() == expected; }, 5000));
    }
  }
}

// Fit (3) and Full Size (4) publish "full size" by the fit mutex, each only from the other
// state; Start Auto-Move (5) switches the automatic movement on.
TEST_F(DesktopScenario, FitFullSizeAndStartAutoMove) {
  AddFour();
  settings_.fit = 0;
  StartOnSecond();
  Menu(kFullSize);  // already full size: nothing
  Menu(kFitImage);
  ASSERT_TRUE(WaitUntil([&] { return settings_.fit.Get() == 1; }, 5000));
  // The setting changes first, the published name right after it.
  EXPECT_TRUE(WaitUntil([&] { return !NamedMutexExists(settings_names::kFitMutex); }, 5000));
  ASSERT_TRUE(WaitForState(ShowState::Idle));
  Menu(kFullSize);
  ASSERT_TRUE(WaitUntil([&] { return settings_.fit.Get() == 0; }, 5000));
  EXPECT_TRUE(WaitUntil([&] { return NamedMutexExists(settings_names::kFitMutex); }, 5000));
  Menu(kStartAutoMove);
  EXPECT_TRUE(WaitUntil([&] { return settings_.autoMove.Get() && NamedMutexExists(settings_names::kAutoMoveMutex); }, 5000));
}

// Losing the focus freezes a movement until the focus comes back, unless Always Active is on.
TEST_F(DesktopScenario, FocusFreezesAMovementUnlessAlwaysActive) {
  settings_.autoMove = true;
  wallpapertest::WriteBmp24(folder_ / "large.bmp", 300, 200, wallpapertest::CoordinateColour);
  AddSolidPicture("small.bmp", 40, 30, kBlue);
  for (bool alwaysActive : {false, true}) {
    SCOPED_TRACE(alwaysActive ? "always active" : "not always active");
    settings_.alwaysActive = alwaysActive;
    CSettings::WriteSettingDword(settings_names::kPictureIndex, static_cast<DWORD>(IndexOf(ListOrder(), "large.bmp")));
    Start();
    ASSERT_TRUE(WaitForState(ShowState::AutoMoving));
    PostMessage(Main().Handle(), g_msgQuorrelFocus, 0, 0);  // woken
    PostMessage(Main().Handle(), g_msgQuorrelFocus, 1, 0);  // the desktop lost the focus
    ASSERT_TRUE(WaitUntil([&] { return !Main().Engine().autoMoveRunning; }, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a frame in flight lands
    const std::uint32_t before = Screen().At(0, 0);
    const bool moved = WaitUntil([&] { return Screen().At(0, 0) != before; }, 1500);
    EXPECT_EQ(moved, alwaysActive) << "the view moves on only when always active";
    PostMessage(Main().Handle(), g_msgQuorrelFocus, 0, 0);  // the focus is back
    const std::uint32_t frozen = Screen().At(0, 0);
    EXPECT_TRUE(WaitUntil([&] { return Screen().At(0, 0) != frozen; })) << "the movement goes on";
    Quit();
  }
}

// After a shell restart the tray icon and the hooks come back: keys on the new icon view reach
// the show again.
TEST_F(DesktopScenario, AShellRestartBringsBackTheTrayIconAndTheHooks) {
  AddFour();
  StartOnSecond();
  ASSERT_TRUE(WaitUntil([] { return TrayIconShown(); }, 5000));
  ASSERT_TRUE(RestartDesktopShell());
  EXPECT_TRUE(WaitUntil([] { return TrayIconShown(); }, 10000)) << "tray icon back";
  const LONG shown = Main().PicturesShown();
  bool stepped = false;
  // The hooks come back with the watchdog's next round; keep pressing until the show answers.
  for (int attempt = 0; attempt < 40 && !stepped; ++attempt) {
    if (HWND iconView = FindDesktopIconView()) PostMessage(iconView, WM_KEYDOWN, VK_SPACE, 1);
    stepped = WaitUntil([&] { return Main().PicturesShown() > shown; }, 500);
  }
  EXPECT_TRUE(stepped) << "the hooks answer on the new shell";
}

// Quit ends the show from rest, from a movement, and while the options sheet is open.
TEST_F(DesktopScenario, QuitFromEachState) {
  AddFour();
  StartOnSecond();
  Quit();  // at rest

  settings_.autoMove = true;
  wallpapertest::WriteBmp24(folder_ / "large.bmp", 300, 200, wallpapertest::CoordinateColour);
  CSettings::WriteSettingDword(settings_names::kPictureIndex, static_cast<DWORD>(IndexOf(ListOrder(), "large.bmp")));
  Start();
  ASSERT_TRUE(WaitForState(ShowState::AutoMoving));
  Quit();  // moving

  settings_.autoMove = false;
  StartOnSecond();
  PostMessage(Main().Handle(), WM_COMMAND, kCommandOptions, 0);
  ASSERT_TRUE(WaitUntil([&] { return Main().OptionsOpen().load(); }, 10000)) << "the sheet opened";
  Quit();  // the sheet closes first, then the show ends
  EXPECT_FALSE(Main().OptionsOpen().load());
}

// Another wallpaper set while the show runs brings the question: Yes switches the show off,
// No removes the other wallpaper and the show goes on.
TEST_F(DesktopScenario, AnotherWallpaperBringsTheQuestion) {
  AddFour();
  for (int button : {kDisableQuestionYes, kDisableQuestionNo}) {
    SCOPED_TRACE(button == kDisableQuestionYes ? "yes" : "no");
    settings_.asked = false;
    settings_.disableMe = false;
    StartOnSecond();
    ASSERT_TRUE(SetOtherWallpaper("/pictures/beach.png"));
    HWND question = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (question = FindQuestion()) != nullptr; }, 10000));
    PostMessage(question, WM_COMMAND, static_cast<WPARAM>(button),
                reinterpret_cast<LPARAM>(GetDlgItem(question, button)));
    if (button == kDisableQuestionYes) {
      EXPECT_TRUE(WaitUntil([&] { return Main().Engine().stopFlag.load() && !Wallpaper(); }, 10000))
          << "the show is switched off";
      EXPECT_TRUE(HasOtherWallpaper()) << "the other wallpaper stays";
    } else {
      EXPECT_TRUE(WaitUntil([] { return !HasOtherWallpaper(); }, 10000)) << "the other wallpaper is removed";
      EXPECT_FALSE(Main().Engine().stopFlag.load());
      const LONG shown = Main().PicturesShown();
      Wheel(-120);
      EXPECT_TRUE(WaitForRestAfter(shown + 1)) << "the show goes on";
    }
    Quit();
    SetOtherWallpaper("");
  }
}

}  // namespace
}  // namespace enginetest
