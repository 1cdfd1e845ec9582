// Desktop input and commands: the pan formula, the wheel rules, focus suspension and the eight
// commands with their published mutexes.
#include "app/desktop_input.h"

#include <gtest/gtest.h>

#include "settings/settings.h"
#include "platform/kernel/kernel.h"
#include "tests/app_desktop/recording_port.h"

namespace {

using desk_test::RecordingPort;
using Log = std::vector<std::string>;

// Tests the input handler by feeding it mouse, wheel, focus and menu values and comparing the
// calls it makes on a recording port. The port's log keeps the order of calls, so a whole-log
// comparison also fixes their sequence. The handler reads and changes a real CSettings object,
// whose flags are mirrored by named mutexes, so menu tests check flag and mutex together. Since a
// command can change the port's state, tables set the state again before each row.
LPARAM Position(int x, int y) { return MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)); }
// Puts the notch in the high word, as wheel messages do: -120 becomes 0xFF88 and then 0xFF880000.
// The cast to WORD keeps the sign from spreading into higher bits.
WPARAM Wheel(int delta) { return static_cast<WPARAM>(static_cast<WORD>(static_cast<short>(delta))) << 16; }

TEST(PanStep, WithinAHundredPixelsOfAnEdge) {
  const RECT area{0, 0, 1024, 768};
  struct Case {
    int x, y, dx, dy;
  };
  // The step is the depth into the 100-pixel border divided by 10, cut toward zero. At x = 89 the
  // depth is 11, giving -1; at x = 1023 it is 1023 - 924 = 99, giving 9.
  const Case cases[] = {
      {0, 400, -10, 0},      // at the left edge
      {99, 400, 0, 0},       // 1 / -10 cuts to 0
      {98, 400, 0, 0},       // 2 / -10
      {89, 400, -1, 0},      // 11 / -10
      {1023, 400, 9, 0},     // right - 1
      {1024, 400, 10, 0},    // on the right edge
      {924, 400, 0, 0},      // right - 100: not beyond
      {500, 0, 0, -10},      // top
      {500, 767, 0, 9},      // bottom - 1
      {0, 0, -10, -10},      // a corner
      {-5, 400, -10, 0},     // left of the work area: 105 / -10
  };
  for (const Case& c : cases) {
    POINT step = PanStepFor(c.x, c.y, area);
    EXPECT_EQ(step.x, c.dx) << c.x << "," << c.y;
    EXPECT_EQ(step.y, c.dy) << c.x << "," << c.y;
  }
  // A work area that does not start at 0 (a panel on the left and at the top).
  POINT step = PanStepFor(40, 30, RECT{40, 30, 1024, 768});
  // Depth is counted from the area's own edge: 40 - 40 leaves the full 100, hence -10.
  EXPECT_EQ(step.x, -10);
  EXPECT_EQ(step.y, -10);
}

class Input : public ::testing::Test {
 protected:
  // The flags are set here so the tests do not rest on the values CSettings starts with.
  void SetUp() override {
    settings.fit = 0;
    settings.autoMove = false;
    settings.transitionsOn = false;
    settings.locked = false;
    settings.alwaysActive = false;
  }
  void TearDown() override {
    // A mutex left open by one test would still be found by name in the next, so the handles that
    // commands published are closed here.
    for (HANDLE* slot : {&settings.fitMutex, &settings.autoMoveMutex, &settings.transitionsMutex,
                         &settings.alwaysActiveMutex, &settings.lockMutex}) {
      if (*slot) CloseHandle(*slot);
      *slot = nullptr;
    }
  }
  CSettings settings;
  RecordingPort port;
  int optionsOpened = 0;
  // Declared last because members are built in order and this one is given the port and the
  // settings; the callback only counts openings of the options.
  CDesktopInput input{port, settings, [this] { ++optionsOpened; }};
};

TEST_F(Input, PointerPansOnlyWhilePanning) {
  port.state = ShowState::Panning;
  input.OnMouse(0, Position(0, 767));
  EXPECT_EQ(port.log, (Log{"activity", "pan -10,9", "panOnce off"}));
  // x is read unsigned, y signed.
  port.log.clear();
  input.OnMouse(0, Position(0xFFFF, 0xFFFF));
  // 0xFFFF stays 65535 for x, giving 64611 / 10 = 6461, where a signed reading would have given a
  // step to the left.
  EXPECT_EQ(port.dx, (65535 - 924) / 10);
  EXPECT_EQ(port.dy, -10) << "y = -1: 101 / -10";
  for (ShowState other : {ShowState::Idle, ShowState::Changing, ShowState::AutoMoving}) {
    port.state = other;
    port.log.clear();
    input.OnMouse(0, Position(0, 0));
    // Outside panning the pointer does not even count as activity.
    EXPECT_TRUE(port.log.empty());
  }
}

TEST_F(Input, WheelNotchesByState) {
  struct Case {
    const char* what;
    ShowState state;
    int delta;
    bool locked;
    Log expected;
  };
  // The lock stops the wheel while idle or panning, but not during the auto move, as the locked
  // row there shows. A delta of -240 calls neither next nor previous, yet still starts a change.
  const Case cases[] = {
      {"idle, down", ShowState::Idle, -120, false,
       {"activity", "pending user", "set intervalCancel", "next", "state 1", "set change"}},
      {"idle, up", ShowState::Idle, 120, false,
       {"activity", "pending user", "set intervalCancel", "previous", "state 1", "set change"}},
      {"idle, two notches: the same picture again", ShowState::Idle, -240, false,
       {"activity", "pending user", "set intervalCancel", "state 1", "set change"}},
      {"idle, locked", ShowState::Idle, -120, true, {"activity", "pending user"}},
      {"auto move, down", ShowState::AutoMoving, -120, false,
       {"activity", "pending user", "set intervalCancel", "moveStop", "next"}},
      {"auto move, up", ShowState::AutoMoving, 120, true,
       {"activity", "pending user", "set intervalCancel", "moveStop", "previous"}},
      {"changing: the transition ends early", ShowState::Changing, -120, false,
       {"activity", "pending user", "endTransition", "set intervalCancel"}},
      {"panning", ShowState::Panning, 120, false, {"activity", "pending user", "panOnce on", "state 0"}},
      {"panning, locked", ShowState::Panning, 120, true, {"activity", "pending user"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set for each row, because the notch before may have moved the port to another state.
    port.state = c.state;
    port.log.clear();
    settings.locked = c.locked;
    input.OnWheel(Wheel(c.delta), Position(5, 5));
    EXPECT_EQ(port.log, c.expected);
  }
}

TEST_F(Input, TheKeysOfTheHookLibraryAreNotches) {
  port.state = ShowState::Idle;
  // Only the high word decides: 0xFF88 is -120 whatever the low word holds.
  input.OnWheel(0xFF88FFFF, 0);  // Space and Page Down
  // The fourth entry, after the activity, the pending user change and the interval cancel.
  EXPECT_EQ(port.log[3], "next");
  port.state = ShowState::Idle;
  port.log.clear();
  input.OnWheel(0x00780000, 0);  // Page Up
  EXPECT_EQ(port.log[3], "previous");
}

TEST_F(Input, FocusFreezesAndResumesTheAutoMove) {
  // Running worker (count 0): losing focus leaves it suspended exactly once.
  port.suspendCount = 0;
  // The argument 1 means focus lost and 0 means activated. The suspend count works like that of a
  // thread, which runs again only when it is back at 0.
  input.OnFocus(1);
  EXPECT_EQ(port.suspendCount, 1u);
  EXPECT_FALSE(port.autoMoveRunning);
  input.OnFocus(1);
  EXPECT_EQ(port.suspendCount, 1u) << "never more than one";
  input.OnFocus(0);
  EXPECT_EQ(port.suspendCount, 0u);
  EXPECT_TRUE(port.autoMoveRunning);
  // Suspended three times over: activation resumes it completely.
  port.suspendCount = 3;
  port.autoMoveRunning = false;
  input.OnFocus(0);
  EXPECT_EQ(port.suspendCount, 0u);
  // Always Active: no suspension; an activation with the worker running does nothing.
  settings.alwaysActive = true;
  input.OnFocus(1);
  EXPECT_EQ(port.suspendCount, 0u);
  EXPECT_FALSE(port.autoMoveRunning);
  port.suspendCount = 2;
  port.autoMoveRunning = true;
  input.OnFocus(0);
  // Activation goes by the running flag and not by the count, so 2 is left as it is.
  EXPECT_EQ(port.suspendCount, 2u);
  input.OnFocus(7);
  EXPECT_EQ(port.suspendCount, 2u) << "other values are ignored";
}

TEST_F(Input, AutoMoveCommands) {
  using namespace settings_names;
  input.OnMenu(kToggleAutoMove);
  EXPECT_TRUE(settings.autoMove);
  EXPECT_TRUE(NamedMutexExists(kAutoMoveMutex));
  EXPECT_EQ(port.log, (Log{"state 2", "set move"})) << "from Idle it starts moving";
  port.log.clear();
  input.OnMenu(kToggleAutoMove);
  EXPECT_FALSE(settings.autoMove);
  EXPECT_FALSE(NamedMutexExists(kAutoMoveMutex));
  // The first toggle left the port moving, so switching off has to interrupt the movement.
  EXPECT_EQ(port.log, (Log{"kick"})) << "the movement gives way to a change";

  struct Case {
    ShowState state;
    Log expected;
  };
  // What starting does depends on the state: a transition under way is aborted, idle and panning
  // go straight to moving, and an auto move already running is left to continue.
  const Case starts[] = {
      {ShowState::Changing, {"panOnce off", "abort", "pending none"}},
      {ShowState::Idle, {"panOnce off", "state 2", "set move"}},
      {ShowState::Panning, {"panOnce off", "panOnce on", "state 2", "set move"}},
      {ShowState::AutoMoving, {"panOnce off"}},
  };
  for (const Case& c : starts) {
    // Cleared directly, so that the command itself must turn it on again.
    settings.autoMove = false;
    port.state = c.state;
    port.log.clear();
    input.OnMenu(kStartAutoMove);
    EXPECT_EQ(port.log, c.expected) << static_cast<int>(c.state);
    EXPECT_TRUE(settings.autoMove);
    EXPECT_TRUE(NamedMutexExists(kAutoMoveMutex));
  }
}

TEST_F(Input, FitAndFullSize) {
  struct Case {
    WPARAM command;
    int fitBefore;
    ShowState state;
    int showMode;
    Log expected;
  };
  // The setting changes whenever it differs, but the picture is touched only for certain pairs of
  // state and show mode. Full size from idle acts in mode 5 and not in mode 4, for example, though
  // the setting is switched in both.
  const Case cases[] = {
      {kFitImage, 0, ShowState::Idle, 1, {"panOnce on", "state 1", "set change"}},
      {kFitImage, 0, ShowState::Panning, 4, {"panOnce on", "state 1", "set change"}},
      {kFitImage, 0, ShowState::AutoMoving, 2, {"kick"}},
      {kFitImage, 0, ShowState::AutoMoving, 1, {}},
      {kFitImage, 0, ShowState::Changing, 3, {"abort", "kick", "pending none"}},
      {kFitImage, 0, ShowState::Changing, 1, {}},
      {kFitImage, 1, ShowState::Idle, 4, {}},  // already fitting: nothing at all
      {kFullSize, 1, ShowState::Idle, 5, {"state 1", "set change"}},
      {kFullSize, 1, ShowState::Panning, 5, {"state 1", "set change"}},
      {kFullSize, 1, ShowState::Idle, 4, {}},  // a picture not shrunk stays as it is
      {kFullSize, 1, ShowState::AutoMoving, 5, {"kick"}},
      {kFullSize, 1, ShowState::Changing, 5, {"abort", "kick", "pending none"}},
      {kFullSize, 0, ShowState::Idle, 5, {}},  // already full size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " fit " << c.fitBefore << " state "
                                    << static_cast<int>(c.state) << " mode " << c.showMode);
    settings.fit = c.fitBefore;
    // Brings the mutex in line with the row's starting value; it exists while fit is 0.
    CSettings::PublishFlag(settings_names::kFitMutex, settings.fitMutex, c.fitBefore == 0);
    port.state = c.state;
    port.showMode = c.showMode;
    port.log.clear();
    input.OnMenu(c.command);
    EXPECT_EQ(port.log, c.expected);
    int fitAfter = c.command == kFitImage ? 1 : 0;
    // For a start of 0 or 1 this comes to fitAfter: fitting from 0 gives 1, and fitting from 1
    // stays 1.
    EXPECT_EQ(settings.fit, c.fitBefore == (1 - fitAfter) ? fitAfter : c.fitBefore);
    EXPECT_EQ(NamedMutexExists(settings_names::kFitMutex), settings.fit == 0) << "published while full size";
  }
}

TEST_F(Input, TogglesPublishTheirMutexes) {
  using namespace settings_names;
  struct Case {
    WPARAM command;
    const char* mutex;
    SharedSetting<bool>* flag;
  };
  const Case cases[] = {
      {kToggleTransitions, kTransitionsMutex, &settings.transitionsOn},
      {kToggleLock, kLockMutex, &settings.locked},
      {kToggleAlwaysActive, kAlwaysActiveMutex, &settings.alwaysActive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mutex);
    input.OnMenu(c.command);
    EXPECT_TRUE(c.flag->Get());
    EXPECT_TRUE(NamedMutexExists(c.mutex));
    // The second toggle restores the start, so no row affects the next.
    input.OnMenu(c.command);
    EXPECT_FALSE(c.flag->Get());
    EXPECT_FALSE(NamedMutexExists(c.mutex));
  }
  EXPECT_TRUE(port.log.empty()) << "no state changes";
}

TEST_F(Input, AlwaysActiveResumesAFrozenWorkerOnce) {
  port.suspendCount = 2;
  port.autoMoveRunning = false;
  input.OnMenu(kToggleAlwaysActive);
  // A single resume takes 2 to 1, unlike an activation, which resumes down to 0.
  EXPECT_EQ(port.suspendCount, 1u);
  input.OnMenu(kToggleAlwaysActive);
  port.autoMoveRunning = true;
  input.OnMenu(kToggleAlwaysActive);
  EXPECT_EQ(port.suspendCount, 1u) << "a running worker is left alone";
}

TEST_F(Input, OptionsAndUnknownCodes) {
  input.OnMenu(kOpenOptions);
  EXPECT_EQ(optionsOpened, 1);
  // 0 and 9 lie just outside the commands 1 to 8. 0x10001 has 1 in its low word, so it shows that
  // the whole value is compared and not cut to 16 bits.
  for (WPARAM code : {WPARAM{0}, WPARAM{9}, WPARAM{0x10001}}) input.OnMenu(code);
  EXPECT_TRUE(port.log.empty());
  EXPECT_EQ(optionsOpened, 1);
  input.OnResize();
  EXPECT_EQ(port.log, (Log{"workArea"}));
}

}  // namespace
