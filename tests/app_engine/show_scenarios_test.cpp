// The show end to end: pictures change at the interval, an oversized picture tours and the
// next one follows its end, the lock, failed files and the idle watch, a redraw during the
// movement, and the start's fatal errors.
#include "tests/app_engine/engine_scenario.h"

namespace enginetest {
namespace {

constexpr COLORREF kRed = RGB(200, 20, 20);
constexpr COLORREF kGreen = RGB(20, 200, 20);
constexpr COLORREF kBlue = RGB(20, 20, 200);

struct IndexChange {
  DWORD platformMs;
  int index;
};

class Show : public EngineScenario {
 protected:
  void AddThreeColours() {
    AddSolidPicture("red.bmp", 40, 30, kRed);
    AddSolidPicture("green.bmp", 40, 30, kGreen);
    AddSolidPicture("blue.bmp", 40, 30, kBlue);
  }
  COLORREF ColourOf(const std::string& name) {
    if (name == "red.bmp") return kRed;
    if (name == "green.bmp") return kGreen;
    return kBlue;
  }
  // The index changes seen during `platformMs` of platform time, or until `enough` were seen
  // (at most 30 s of real time: a slow build must not turn into a failure).
  std::vector<IndexChange> WatchIndex(DWORD platformMs, std::size_t enough = 0) {
    std::vector<IndexChange> changes;
    const DWORD end = GetTickCount() + platformMs;
    const auto realEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int last = CurrentIndex();
    while (enough ? changes.size() < enough && std::chrono::steady_clock::now() < realEnd : GetTickCount() < end) {
      const int now = CurrentIndex();
      if (now != last) changes.push_back({GetTickCount(), now});
      last = now;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return changes;
  }
};

// The first picture shows at the start; every later one at the interval (its length and unit
// from the settings), one after another in list order; interval 0 follows each picture with
// the next one at once.
TEST_F(Show, PicturesChangeAtTheInterval) {
  struct Case {
    int interval;
    int unit;
    std::size_t fewestChanges;  // 0: none within 20 s of platform time
    DWORD shortestGapMs;
  };
  const Case cases[] = {
      {2, 0, 3, 2000},  // 2 seconds
      {0, 1, 6, 0},     // 0 minutes: at once
      {0, 2, 6, 0},     // 0 hours
      {1, 1, 0, 0},     // 1 minute: nothing within 20 s
  };
  AddThreeColours();
  const auto order = ListOrder();
  ASSERT_EQ(order.size(), 3u);
  for (const Case& c : cases) {
    SCOPED_TRACE("interval " + std::to_string(c.interval) + " unit " + std::to_string(c.unit));
    CSettings::WriteSettingDword(settings_names::kPictureIndex, 0);
    UseDisplay(160, 120);
    settings_.interval = c.interval;
    settings_.intervalUnit = c.unit;
    Start();
    ASSERT_TRUE(WaitForState(ShowState::Idle));
    EXPECT_EQ(CurrentIndex(), 0);
    EXPECT_EQ(CentrePixel(), Rgb(ColourOf(order[0]))) << "the first picture, centred";
    const auto changes = WatchIndex(20000, c.fewestChanges);
    EXPECT_GE(changes.size(), c.fewestChanges);
    if (c.fewestChanges == 0) {
      EXPECT_TRUE(changes.empty());
    }
    for (std::size_t i = 0; i < changes.size(); ++i) {
      const int previous = i == 0 ? 0 : changes[i - 1].index;
      // At interval 0 a loaded machine may show two pictures between two looks of the test, so
      // the order is checked where the pictures wait for the interval.
      if (c.shortestGapMs > 0) {
        EXPECT_EQ(changes[i].index, (previous + 1) % 3) << "one step at a time, in list order";
      }
      if (i > 0) {
        EXPECT_GE(changes[i].platformMs - changes[i - 1].platformMs, c.shortestGapMs);
      }
    }
    if (!changes.empty()) {
      ASSERT_TRUE(WaitUntil([&] {
        return State() == ShowState::Idle && CentrePixel() == Rgb(ColourOf(order[CurrentIndex()]));
      })) << "the current picture is on the screen";
    }
    Quit();
  }
}

// The visible screen is kept as desktop.png after each picture change and when the show ends.
TEST_F(Show, TheSnapshotFollowsThePictures) {
  AddThreeColours();
  settings_.interval = 60;
  Start();
  ASSERT_TRUE(WaitForState(ShowState::Idle));
  const std::string path = snapshots_ + "/desktop.png";
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(path); }));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  const auto shown = std::filesystem::last_write_time(path);
  Quit();
  EXPECT_GE(std::filesystem::last_write_time(path), shown);
}

// With `locked` each elapsed interval only starts the next one.
TEST_F(Show, LockedStopsTheChanges) {
  AddThreeColours();
  settings_.locked = true;
  Start();
  ASSERT_TRUE(WaitForState(ShowState::Idle));
  const auto changes = WatchIndex(8000);  // eight intervals
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(State(), ShowState::Idle);
  settings_.locked = false;
  ASSERT_TRUE(WaitUntil([&] { return CurrentIndex() == 1; })) << "the next interval brings the next picture";
}

// Two files in a row that cannot be read: the third attempt follows at once, and the picture
// that finally shows is followed by the 30-second idle watch instead of the interval.
TEST_F(Show, TwoFailedFilesLeadToTheIdleWatch) {
  AddSolidPicture("good.bmp", 40, 30, kGreen);
  AddBrokenPicture("bad1.jpg");
  AddBrokenPicture("bad2.jpg");
  const auto order = ListOrder();
  ASSERT_EQ(order.size(), 3u);
  const int good = IndexOf(order, "good.bmp");
  const int firstBad = (good + 1) % 3;  // the list then reads bad, bad, good
  CSettings::WriteSettingDword(settings_names::kPictureIndex, static_cast<DWORD>(firstBad));
  settings_.interval = 1;
  Start();
  ASSERT_TRUE(WaitUntil([&] {
    return CurrentIndex() == good && State() == ShowState::Idle && Main().Pending() == PendingChange::None;
  }));
  const DWORD shownAt = GetTickCount();
  EXPECT_EQ(Main().PicturesShown(), 1);
  EXPECT_EQ(CentrePixel(), Rgb(kGreen));
  // One-second intervals would have changed the picture many times over.
  ASSERT_TRUE(WaitUntil([&] { return CurrentIndex() != good; }, 30000));
  const DWORD quiet = GetTickCount() - shownAt;
  EXPECT_GE(quiet, 29000u) << "the idle watch lasts 30 seconds, then the interval runs again";
}

// A picture larger than the screen with the auto move on: it tours while the interval runs;
// when the interval elapses the movement ends and the next picture follows ENG_MOVE_DONE,
// with or without a transition. (The movement counts as woken only with Always Active: until
// it is switched on, the elapsed intervals let the picture tour on.)
TEST_F(Show, AnOversizedPictureToursUntilTheIntervalEnds) {
  settings_.autoMove = true;
  settings_.interval = 2;
  wallpapertest::WriteBmp24(folder_ / "large.bmp", 300, 200, wallpapertest::CoordinateColour);
  AddSolidPicture("small.bmp", 40, 30, kBlue);
  const auto order = ListOrder();
  for (DWORD transition : {0u, 1u, 5u, 35u}) {  // none, sliding from the left, fade-in, left fog
    SCOPED_TRACE("transition " + std::to_string(transition));
    settings_.alwaysActive = false;
    settings_.transitionsOn = transition != 0;
    settings_.transitionCount = 1;
    settings_.transitionList[0] = transition;
    CSettings::WriteSettingDword(settings_names::kPictureIndex, static_cast<DWORD>(IndexOf(order, "large.bmp")));
    UseDisplay(160, 120);
    Start();
    ASSERT_TRUE(WaitForState(ShowState::AutoMoving));
    const int large = CurrentIndex();
    // The view moves: the top left pixel shows another part of the picture as time goes on.
    const std::uint32_t first = Screen().At(0, 0);
    ASSERT_TRUE(WaitUntil([&] { return Screen().At(0, 0) != first; })) << "the picture tours";
    EXPECT_EQ(CurrentIndex(), large);
    EXPECT_EQ(State(), ShowState::AutoMoving);
    settings_.alwaysActive = true;
    ASSERT_TRUE(WaitUntil([&] { return CurrentIndex() != large; })) << "the next picture after the interval";
    ASSERT_TRUE(WaitUntil([&] { return State() == ShowState::Idle && Main().PicturesShown() == 2; }));
    const auto screen = Screen();
    EXPECT_EQ(screen.At(80, 60), Rgb(kBlue)) << "the small picture in the middle";
    EXPECT_EQ(screen.At(10, 10), Rgb(kUserColour)) << "on the desktop's colour";
    Quit();
  }
}

// Without a focus message or a command the auto-move worker counts as not woken: with Always
// Active off the interval does not interrupt the movement.
TEST_F(Show, AMovementNobodyWokeIsNotInterrupted) {
  settings_.autoMove = true;
  settings_.interval = 2;
  wallpapertest::WriteBmp24(folder_ / "large.bmp", 300, 200, wallpapertest::CoordinateColour);
  AddSolidPicture("small.bmp", 40, 30, kBlue);
  const auto order = ListOrder();
  CSettings::WriteSettingDword(settings_names::kPictureIndex, static_cast<DWORD>(IndexOf(order, "large.bmp")));
  Start();
  ASSERT_TRUE(WaitForState(ShowState::AutoMoving));
  EXPECT_TRUE(WatchIndex(10000).empty());
  EXPECT_EQ(State(), ShowState::AutoMoving);
}

// ENG_REDRAW during an automatic movement ends it; the next picture follows.
TEST_F(Show, ARedrawDuringTheMovementEndsIt) {
  settings_.autoMove = true;
  settings_.interval = 1;
  settings_.intervalUnit = 2;  // an hour: only the redraw can end the movement
  wallpapertest::WriteBmp24(folder_ / "large.bmp", 300, 200, wallpapertest::CoordinateColour);
  AddSolidPicture("small.bmp", 40, 30, kBlue);
  const auto order = ListOrder();
  const int large = IndexOf(order, "large.bmp");
  CSettings::WriteSettingDword(settings_names::kPictureIndex, static_cast<DWORD>(large));
  Start();
  ASSERT_TRUE(WaitForState(ShowState::AutoMoving));
  Sleep(12000);  // the worker's start delay has passed: it moves
  EXPECT_FALSE(Main().Engine().autoMoveRunning);
  PostEngine(ENG_REDRAW);
  ASSERT_TRUE(WaitUntil([&] { return CurrentIndex() != large; }));
  EXPECT_TRUE(Main().Engine().autoMoveRunning) << "the redraw woke the worker";
  ASSERT_TRUE(WaitUntil([&] { return State() == ShowState::Idle && CentrePixel() == Rgb(kBlue); }));
}

// Codes 3, 5 and unknown ones change nothing.
TEST_F(Show, UnknownEngineCodesAreIgnored) {
  AddThreeColours();
  settings_.interval = 60;
  Start();
  ASSERT_TRUE(WaitForState(ShowState::Idle));
  for (WPARAM code : {WPARAM{3}, WPARAM{5}, WPARAM{99}}) PostEngine(code);
  Sleep(3000);
  EXPECT_EQ(State(), ShowState::Idle);
  EXPECT_EQ(CurrentIndex(), 0);
}

// Without DirectDraw 7 or without overlays the start ends with its message, and the program ends.
TEST_F(Show, TheStartsFatalErrorsEndTheProgram) {
  struct Case {
    bool directDraw7;
    bool overlays;
    const char* text;
  };
  const Case cases[] = {
      {false, true, "DirectX 7 or higher was needed to run the software."},
      {true, false,
       "The software can not run at this computer. Maybe need the lastest driver for the display adapter."},
  };
  for (const Case& c : cases) {
    platform::ddraw::DriverProfile profile;
    profile.directDraw7 = c.directDraw7;
    profile.overlays = c.overlays;
    UseDisplay(160, 120, profile);
    platform::virtual_desktop::ClearMessageBoxRecords();
    Start();
    ASSERT_TRUE(WaitUntil([&] { return modalEnded(); }));
    Quit();
    const auto boxes = platform::virtual_desktop::MessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, "Vellora");
    EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
  }
}

}  // namespace
}  // namespace enginetest
