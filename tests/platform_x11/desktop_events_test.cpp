// What the X11 desktop hears: input over the bare desktop (XTest events), the work area, the
// active window, another program's wallpaper or desktop window, screen changes, messages from
// other processes.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>


#include "platform/user/user_constants.h"
#include "platform/x11/desktop_events.h"
#include "platform/x11/message_window.h"
#include "tests/platform_x11/recording_sink.h"
#include "tests/platform_x11/x11_fixture.h"

namespace x11_test {
namespace {

using platform::x11::DesktopEvents;
using platform::x11::ScreenMode;

class DesktopEventsTest : public XvfbTest {
 protected:
  // Each test calls this itself, so it can first prepare the screen or the stderr capture. The
  // short default settle time keeps the tests quick; a test that makes several screen changes in a
  // row passes a longer one.
  void StartEvents(std::function<bool(Pixmap)> isOurs = {}, int settleMs = 150) {
    DesktopEvents::Options options;
    options.settleTime = std::chrono::milliseconds(settleMs);
    options.isOurPixmap = std::move(isOurs);
    events_ = DesktopEvents::Start(server_->display(), sink_, options);
    ASSERT_TRUE(events_);
  }
  // XSync returns when the server has processed the requests, not when events_ has handled the
  // resulting events. Tests therefore wait for a line in sink_ before they count anything.
  void Fake(const std::function<void(Display*)>& send) {
    send(probe_->display());
    XSync(probe_->display(), False);
  }
  void MovePointer(int x, int y) {
    Fake([&](Display* d) { XTestFakeMotionEvent(d, -1, x, y, CurrentTime); });
  }
  void Click(unsigned button) {
    Fake([&](Display* d) {
      XTestFakeButtonEvent(d, button, True, CurrentTime);
      XTestFakeButtonEvent(d, button, False, CurrentTime);
    });
  }
  // XTest sends key codes, not symbols, so the code is looked up in the server's current keyboard
  // map.
  void Press(KeySym keysym) {
    Fake([&](Display* d) {
      const KeyCode code = XKeysymToKeycode(d, keysym);
      XTestFakeKeyEvent(d, code, True, CurrentTime);
      XTestFakeKeyEvent(d, code, False, CurrentTime);
    });
  }
  Window MapWindow(int x, int y, int w, int h) {
    Display* d = probe_->display();
    const Window window = XCreateSimpleWindow(d, probe_->root(), x, y, static_cast<unsigned>(w),
                                              static_cast<unsigned>(h), 0, 0, 0);
    XMapWindow(d, window);
    XSync(d, False);
    return window;
  }
  // Xlib takes the data of a format 32 property as an array of long, even where long has 64 bits;
  // a vector of 32-bit integers would be misread. Window and pixmap ids go through here too, with
  // their own `type`.
  void SetCardinals(const char* name, Atom type, const std::vector<long>& values) {
    XChangeProperty(probe_->display(), probe_->root(), probe_->Intern(name), type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
    XSync(probe_->display(), False);
  }

  // Declared before events_ and so destroyed after it: events_ reports into this sink as long as
  // it lives.
  RecordingSink sink_;
  std::unique_ptr<DesktopEvents> events_;
};

TEST_F(DesktopEventsTest, InputOverTheBareDesktopIsReported) {
  StartEvents();
  ASSERT_TRUE(events_->CurrentStatus().rawInput);
  MovePointer(100, 50);
  EXPECT_TRUE(sink_.WaitForLine("move 100,50")) << Joined(sink_.Lines());
  Click(4);
  Click(5);
  EXPECT_TRUE(sink_.WaitForLine("wheel 120 100,50")) << Joined(sink_.Lines());
  EXPECT_TRUE(sink_.WaitForLine("wheel -120 100,50")) << Joined(sink_.Lines());
  Press(XK_Page_Down);
  Press(XK_Page_Up);
  Press(XK_space);
  Press(XK_a);
  Press(XK_Return);
  Press(XK_Next);  // Page Down again, under its other name: the key is recognised by its symbol
  EXPECT_TRUE(sink_.WaitForLine("key " + std::to_string(VK_NEXT)));
  EXPECT_TRUE(sink_.WaitForLine("key " + std::to_string(VK_PRIOR)));
  EXPECT_TRUE(sink_.WaitForLine("key " + std::to_string(VK_SPACE)));
  Click(1);  // a plain click is nobody's business here
  // This move comes after all the input above, so once its line arrives the earlier events have
  // been handled and the counts below are final.
  MovePointer(101, 50);
  ASSERT_TRUE(sink_.WaitForLine("move 101,50"));
  // Page Down twice, Page Up and space make four; the letter a and Return are not reported.
  EXPECT_EQ(sink_.Count("key "), 4) << Joined(sink_.Lines());
  EXPECT_EQ(sink_.Count("wheel "), 2) << Joined(sink_.Lines());
}

TEST_F(DesktopEventsTest, InputOverAWindowIsNotTheDesktops) {
  StartEvents();
  // Covers the left half, x from 0 to 159: the pointer at 80 is over the window, at 200 over the
  // bare desktop.
  MapWindow(0, 0, 160, 240);
  MovePointer(80, 100);
  Click(5);
  Press(XK_Page_Down);
  // The pointer is asked where it is when the events are handled: wait for that first.
  platform::x11::SendRegisteredMessage(server_->display(), "barrier", 0, 0);
  ASSERT_TRUE(sink_.WaitForLine("message barrier 0 0"));
  MovePointer(200, 100);  // back over the bare desktop
  ASSERT_TRUE(sink_.WaitForLine("move 200,100")) << Joined(sink_.Lines());
  Click(5);
  ASSERT_TRUE(sink_.WaitForLine("wheel -120 200,100")) << Joined(sink_.Lines());
  // These zeros mean something only because a later move and wheel turn have already been
  // reported.
  EXPECT_EQ(sink_.Count("move 80,100"), 0) << Joined(sink_.Lines());
  EXPECT_EQ(sink_.Count("wheel "), 1) << Joined(sink_.Lines());
  EXPECT_EQ(sink_.Count("key "), 0) << Joined(sink_.Lines());
}

// The pointer rests on the bare desktop while another program has the keyboard: its keys are
// its own, the wheel still steps the show.
TEST_F(DesktopEventsTest, KeysCountOnlyWhileTheDesktopHasTheKeyboard) {
  StartEvents();
  // Mapped before the loop because XSetInputFocus fails on a window that is not viewable.
  const Window terminal = MapWindow(0, 0, 100, 100);
  struct Case {
    const char* what;
    bool activeIsTerminal;
    bool focusOnTerminal;
    bool keysCount;
  };
  // Either sign of another program having the keyboard, the active window or the focus, is enough
  // to silence the keys. Only the last case has neither.
  const Case cases[] = {
      {"a terminal active and focused", true, true, false},
      {"a terminal focused, no window manager", false, true, false},
      {"a terminal active, the focus following the pointer", true, false, false},
      {"nothing active, the focus on the root", false, false, true},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A zero is written instead of deleting the property: it says that no window is active, and it
    // replaces the terminal left by an earlier round.
    SetCardinals("_NET_ACTIVE_WINDOW", XA_WINDOW, {c.activeIsTerminal ? static_cast<long>(terminal) : 0L});
    Fake([&](Display* d) { XSetInputFocus(d, c.focusOnTerminal ? terminal : probe_->root(), RevertToNone, CurrentTime); });
    // The row changes with each round (150, 151, ...) so that the wait below cannot be satisfied
    // by a line from an earlier round, and so that the pointer really moves.
    MovePointer(200, 150 + round);
    ASSERT_TRUE(sink_.WaitForLine("move 200," + std::to_string(150 + round))) << Joined(sink_.Lines());
    // The sink keeps its lines across rounds, so each round is judged by the difference from these
    // counts.
    const int keysBefore = sink_.Count("key ");
    const int wheelsBefore = sink_.Count("wheel ");
    Press(XK_space);
    Press(XK_Page_Down);
    Click(5);
    // A new name for each round, for the same reason as the new row above. `round` moves on here,
    // after its last use in this round.
    const std::string barrier = "barrier" + std::to_string(round++);
    platform::x11::SendRegisteredMessage(server_->display(), barrier, 0, 0);
    ASSERT_TRUE(sink_.WaitForLine("message " + barrier + " 0 0"));
    // Space and Page Down give two keys or none, while the wheel turn counts in every case.
    EXPECT_EQ(sink_.Count("key ") - keysBefore, c.keysCount ? 2 : 0) << Joined(sink_.Lines());
    EXPECT_EQ(sink_.Count("wheel ") - wheelsBefore, 1) << Joined(sink_.Lines());
  }
}

TEST_F(DesktopEventsTest, WorkAreaAndActivationFollowTheWindowManagersProperties) {
  StartEvents();
  const RECT whole = events_->CurrentStatus().workArea;
  EXPECT_EQ(whole.right, 320);
  EXPECT_EQ(whole.bottom, 240);
  EXPECT_TRUE(events_->CurrentStatus().desktopActive);

  // Four numbers for each virtual desktop: x, y, width, height. The first four become the
  // rectangle 0,30,320,240, since 30 + 210 = 240.
  SetCardinals("_NET_WORKAREA", XA_CARDINAL, {0, 30, 320, 210, 5, 5, 100, 100});
  EXPECT_TRUE(sink_.WaitForLine("workarea 0,30,320,240")) << Joined(sink_.Lines());
  // Desktops count from 0, so 1 selects the second group: 5,5,100,100 becomes 5,5,105,105.
  SetCardinals("_NET_CURRENT_DESKTOP", XA_CARDINAL, {1});
  EXPECT_TRUE(sink_.WaitForLine("workarea 5,5,105,105")) << Joined(sink_.Lines());
  // Without the property the work area falls back to the whole screen.
  XDeleteProperty(probe_->display(), probe_->root(), probe_->Intern("_NET_WORKAREA"));
  XSync(probe_->display(), False);
  EXPECT_TRUE(sink_.WaitForLine("workarea 0,0,320,240")) << Joined(sink_.Lines());

  const Window other = MapWindow(10, 10, 50, 50);
  SetCardinals("_NET_ACTIVE_WINDOW", XA_WINDOW, {static_cast<long>(other)});
  EXPECT_TRUE(sink_.WaitForLine("inactive")) << Joined(sink_.Lines());
  SetCardinals("_NET_ACTIVE_WINDOW", XA_WINDOW, {0});
  EXPECT_TRUE(sink_.WaitForLine("active")) << Joined(sink_.Lines());
}

TEST_F(DesktopEventsTest, AnotherProgramsWallpaperIsNoticedButOurOwnIsNot) {
  Pixmap ours = None;
  StartEvents([&](Pixmap pixmap) { return pixmap == ours; });
  ours = XCreatePixmap(probe_->display(), probe_->root(), 8, 8, 24);
  SetCardinals("_XROOTPMAP_ID", XA_PIXMAP, {static_cast<long>(ours)});
  SetForeignWallpaper(server_->display(), 0x00FF00);
  EXPECT_TRUE(sink_.WaitForLine("foreign")) << Joined(sink_.Lines());
  EXPECT_TRUE(events_->CurrentStatus().foreignWallpaper);
  // Publishing our own pixmap again ends the foreign state, which is reported as a line of its
  // own.
  SetCardinals("_XROOTPMAP_ID", XA_PIXMAP, {static_cast<long>(ours)});  // taken back
  EXPECT_TRUE(sink_.WaitForLine("no foreign")) << Joined(sink_.Lines());
  EXPECT_EQ(sink_.Count("foreign"), 1);
}

TEST_F(DesktopEventsTest, ADesktopWindowOfAnotherProgramIsSaidOnce) {
  testing::internal::CaptureStderr();
  StartEvents();
  Display* d = probe_->display();
  const Window desktop = XCreateSimpleWindow(d, probe_->root(), 0, 0, 320, 240, 0, 0, 0);
  const long type = static_cast<long>(probe_->Intern("_NET_WM_WINDOW_TYPE_DESKTOP"));
  // The type is set before the window is mapped, so it can already be read when the window
  // appears.
  XChangeProperty(d, desktop, probe_->Intern("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
  XMapWindow(d, desktop);
  XSync(d, False);
  // Kept in a variable and checked at the end: a fatal assertion here would leave the test with
  // stderr still captured.
  const bool covered = sink_.WaitForLine("covered");
  XUnmapWindow(d, desktop);
  XSync(d, False);
  const bool uncovered = sink_.WaitForLine("uncovered");
  // Covers the desktop a second time: the sink must hear of it again, but the message on stderr
  // must not be repeated.
  XMapWindow(d, desktop);
  XSync(d, False);
  WaitFor([&] { return sink_.Count("covered") == 2; });
  // Stopped before the capture is read, so that nothing written up to the end is missed.
  events_.reset();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(covered && uncovered) << Joined(sink_.Lines());
  EXPECT_NE(said.find("desktop window"), std::string::npos) << said;
  // The first and the last occurrence being the same means the text was written once. The check
  // above rules out that both are npos.
  EXPECT_EQ(said.find("desktop window"), said.rfind("desktop window")) << said;
}

TEST_F(DesktopEventsTest, RegisteredMessagesArriveAsClientMessages) {
  StartEvents();
  EXPECT_EQ(platform::x11::SendRegisteredMessage(server_->display(), "Quorrel_Menu", 3, -1), 1);
  EXPECT_TRUE(sink_.WaitForLine("message Quorrel_Menu 3 -1")) << Joined(sink_.Lines());
  // The largest 32-bit value must come back as 4294967295 and not as -1: the first number is read
  // as unsigned, while the -1 above shows that the second is signed.
  EXPECT_EQ(platform::x11::SendRegisteredMessage(server_->display(), "Quorrel_TEST", 0xFFFFFFFFu, 7), 1);
  EXPECT_TRUE(sink_.WaitForLine("message Quorrel_TEST 4294967295 7")) << Joined(sink_.Lines());
  events_.reset();  // no show runs: nobody to send to
  EXPECT_EQ(platform::x11::SendRegisteredMessage(server_->display(), "Quorrel_Menu", 1, 0), 0);
}

class ScreenChangeTest : public DesktopEventsTest {
 protected:
  // Replaces the fixture's SetUp to start a larger screen, so that both modes set below, 400x300
  // and 500x400, fit inside it.
  void SetUp() override { StartServer("640x480x24"); }
};

TEST_F(ScreenChangeTest, ARandrSizeChangeIsReportedOnceItHasSettled) {
  if (!ProgramInstalled("xrandr")) GTEST_SKIP() << "xrandr is not installed";
  // Long enough to span two runs of xrandr on a busy machine.
  StartEvents({}, 1500);
  // The mode counts 32 bits for a pixel although the server runs at depth 24.
  EXPECT_EQ(events_->CurrentStatus().mode, (ScreenMode{640, 480, 32, 60}));
  const std::string d = server_->display();
  // After the name come the pixel clock in MHz, four horizontal timings and four vertical ones. A
  // new mode must also be added to the output before it can be chosen.
  ASSERT_EQ(RunOnDisplay(d, {"xrandr", "--newmode", "400x300_t", "10", "400", "410", "420", "430", "300", "310",
                             "320", "330"}), 0);
  ASSERT_EQ(RunOnDisplay(d, {"xrandr", "--addmode", "screen", "400x300_t"}), 0);
  ASSERT_EQ(RunOnDisplay(d, {"xrandr", "--newmode", "500x400_t", "10", "500", "510", "520", "530", "400", "410",
                             "420", "430"}), 0);
  ASSERT_EQ(RunOnDisplay(d, {"xrandr", "--addmode", "screen", "500x400_t"}), 0);
  // Two changes in quick succession: one report, of the second.
  ASSERT_EQ(RunOnDisplay(d, {"xrandr", "--output", "screen", "--mode", "400x300_t"}), 0);
  ASSERT_EQ(RunOnDisplay(d, {"xrandr", "--output", "screen", "--mode", "500x400_t"}), 0);
  // The limit leaves room for the settle time of 1500 ms, which must pass after the second change
  // before anything is reported.
  ASSERT_TRUE(sink_.WaitForLine("mode 500x400x32", 6000)) << Joined(sink_.Lines());
  // A report for 400x300 as well would make this 2.
  EXPECT_EQ(sink_.Count("mode "), 1) << Joined(sink_.Lines());
  EXPECT_TRUE(sink_.WaitForLine("workarea 0,0,500,400")) << Joined(sink_.Lines());
}

}  // namespace
}  // namespace x11_test
