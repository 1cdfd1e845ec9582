// The show across display mode changes, and stopped and restarted by the wallpaper watcher.
#include <cstdio>
#include <utility>

#include "tests/app_engine/engine_scenario.h"

namespace enginetest {
namespace {

constexpr COLORREF kOrange = RGB(230, 120, 10);
constexpr COLORREF kTeal = RGB(10, 140, 130);

class DisplayChanges : public EngineScenario {
 protected:
  void SetUp() override {
    EngineScenario::SetUp();
    SetTimeScale(0.05);
    settings_.interval = 1;
    settings_.intervalUnit = 1;  // a minute: the picture stays while the mode changes
    AddSolidPicture("picture.bmp", 300, 200, kOrange);
  }
  // The wallpaper's screen size, read under the display lock as the recovery writes it.
  std::pair<DWORD, DWORD> ScreenSize() {
    auto wallpaper = Wallpaper();
    if (!wallpaper) return {0, 0};
    CRITICAL_SECTION& displayLock = Main().Engine().displayLock;
    EnterCriticalSection(&displayLock);
    const std::pair<DWORD, DWORD> size{wallpaper->screenWidth, wallpaper->screenHeight};
    LeaveCriticalSection(&displayLock);
    return size;
  }
  static bool ShowsPictureCentredIn(int width, int height) {
    const auto screen = Screen();
    if (screen.width != width || screen.height != height) return false;
    const int left = (width - 300) / 2;
    const int top = (height - 200) / 2;
    return screen.At(left, top) == Rgb(kOrange) && screen.At(left + 299, top + 199) == Rgb(kOrange) &&
           screen.At(left - 1, top) == Rgb(kUserColour) && screen.At(left + 300, top + 199) == Rgb(kUserColour);
  }
};

// 1024 x 768 to 800 x 600 while a picture is shown: the surfaces are rebuilt within about half
// a second (one poll of the recovery thread) and the picture is drawn again inside the new screen.
TEST_F(DisplayChanges, AModeChangeIsRebuiltAndRedrawn) {
  SetTimeScale(1.0);  // real time: the measured delay means what it says
  UseDisplay(1024, 768);
  Start();
  ASSERT_TRUE(WaitForState(ShowState::Idle));
  ASSERT_TRUE(ShowsPictureCentredIn(1024, 768));
  const DWORD changedAt = GetTickCount();
  platform::desktop::SetDisplayMode(DisplayMode{800, 600, 32, 60});
  ASSERT_TRUE(WaitUntil([&] { return ScreenSize() == std::pair<DWORD, DWORD>(800, 600); }));
  const DWORD rebuiltAfter = GetTickCount() - changedAt;
  std::printf("surfaces rebuilt %u ms after the mode change\n", static_cast<unsigned>(rebuiltAfter));
  ASSERT_TRUE(WaitUntil([&] { return State() == ShowState::Idle && ShowsPictureCentredIn(800, 600); }))
      << "the picture is drawn again in the middle of the new screen";
  EXPECT_EQ(CurrentIndex(), 0) << "the same picture";
}

// A 256-colour mode cannot be used: the recovery keeps the display lock and tries again every
// 500 ms; the show comes back when the mode changes back.
TEST_F(DisplayChanges, AnEightBitModeWaitsForTheModeToComeBack) {
  UseDisplay(640, 480);
  Start();
  ASSERT_TRUE(WaitForState(ShowState::Idle));
  platform::desktop::SetDisplayMode(DisplayMode{640, 480, 8, 60});
  CRITICAL_SECTION& displayLock = Main().Engine().displayLock;
  ASSERT_TRUE(WaitUntil([&] {
    if (!TryEnterCriticalSection(&displayLock)) return true;
    LeaveCriticalSection(&displayLock);
    return false;
  })) << "the recovery holds the display lock";
  Sleep(3000);  // six attempts
  EXPECT_FALSE(TryEnterCriticalSection(&displayLock)) << "still rebuilding";
  EXPECT_EQ(State(), ShowState::Idle);
  platform::desktop::SetDisplayMode(DisplayMode{640, 480, 32, 60});
  ASSERT_TRUE(WaitUntil([&] { return State() == ShowState::Idle && ShowsPictureCentredIn(640, 480); }))
      << "32 bits again: the show is back";
}

// The wallpaper watcher stops the show (another wallpaper was set) and starts it again: in
// between every worker has ended, the desktop has its own colour, and WM_ENGINE is ignored.
TEST_F(DisplayChanges, StopAndRestartBracketAStoppedPeriod) {
  AddSolidPicture("second.bmp", 300, 200, kTeal);
  settings_.interval = 2;
  settings_.intervalUnit = 0;
  UseDisplay(640, 480);
  Start();
  ASSERT_TRUE(WaitForState(ShowState::Idle));
  std::thread watcher([this] { Main().StopEngine(); });
  watcher.join();
  const DWORD keyColour = GetSysColor(COLOR_BACKGROUND);
  EXPECT_EQ(keyColour, kUserColour) << "the desktop has its own colour back";
  EXPECT_EQ(Main().RunningThreads(), 0) << "every worker has ended";
  EXPECT_EQ(Wallpaper(), nullptr);
  EXPECT_EQ(CentrePixel(), Rgb(kUserColour)) << "the overlay is hidden";
  const ShowState stoppedIn = State();
  PostEngine(ENG_INTERVAL);
  PostEngine(ENG_SHOWN, 1);
  Sleep(5000);
  EXPECT_EQ(State(), stoppedIn) << "messages of the stopped period are ignored";
  EXPECT_EQ(CentrePixel(), Rgb(kUserColour));

  std::thread restarter([this] { Main().RestartEngine(); });
  restarter.join();
  EXPECT_EQ(Wallpaper()->PictureCount(), 2u) << "the restart reads the folder";
  EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), kKeyColour);
  ASSERT_TRUE(WaitUntil([&] {
    const std::uint32_t centre = CentrePixel();
    return State() == ShowState::Idle && (centre == Rgb(kOrange) || centre == Rgb(kTeal));
  })) << "the show runs again";
  const int shown = CurrentIndex();
  ASSERT_TRUE(WaitUntil([&] { return CurrentIndex() != shown; })) << "and changes at the interval";
}

}  // namespace
}  // namespace enginetest
