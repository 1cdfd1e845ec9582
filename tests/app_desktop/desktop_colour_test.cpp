// The desktop colour while the show runs.
#include "app/desktop_colour.h"

#include <gtest/gtest.h>

#include "app/desktop_windows.h"
#include "platform/user/system_params.h"
#include "platform/virtual/virtual_desktop.h"
#include "tests/app_desktop/recording_port.h"

namespace {

using desk_test::RecordingPort;
using Log = std::vector<std::string>;

// Drives the colour handler with changes of the desktop colour and checks what it stores, restores
// and redraws. The handler works against a recording port, which holds the user colour and flags
// and logs redraws, while the desktop colour itself is a global of the platform layer that the
// fixture sets to the key colour and resets afterwards.
constexpr COLORREF kUserColour = RGB(58, 110, 165);

class Colour : public ::testing::Test {
 protected:
  void SetUp() override {
    port.userColour = kUserColour;
    port.showMode = 1;
    SetDesktopColour(kDesktopKeyColour);
  }
  void TearDown() override { platform::desktop::ResetDesktopState(); }
  // Declared before the handler, which is constructed with it.
  RecordingPort port;
  CDesktopColour colour{port};
};

TEST_F(Colour, AColourPickedByHandBecomesTheUserColourAndTheKeyColourComesBack) {
  SetDesktopColour(RGB(200, 10, 10));
  colour.OnSysColorChange();
  EXPECT_EQ(port.userColour, RGB(200, 10, 10));
  EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), kDesktopKeyColour);
  EXPECT_EQ(port.log, (Log{"redraw"}));
  // The program's own change comes back as one more colour change: it is only the echo.
  EXPECT_EQ(colour.OwnColourChange(), 1);
  // The log is emptied so that the echo can be seen to cause no second redraw; the count of own
  // changes falls from 1 to 0.
  port.log.clear();
  colour.OnSysColorChange();
  EXPECT_EQ(colour.OwnColourChange(), 0);
  EXPECT_TRUE(port.log.empty());
}

// The desktop already has the key colour, so nothing needs setting and no echo is awaited.
TEST_F(Colour, TheKeyColourPickedByHandIsKeptAndRedrawn) {
  colour.OnSysColorChange();
  EXPECT_EQ(port.userColour, kDesktopKeyColour);
  EXPECT_EQ(colour.OwnColourChange(), 0) << "no colour was set";
  EXPECT_EQ(port.log, (Log{"redraw"}));
}

TEST_F(Colour, NothingToDo) {
  struct Case {
    const char* what;
    bool stopFlag;
    bool ignore;
    COLORREF desktop;
  };
  const Case cases[] = {
      {"engine stopped", true, false, RGB(1, 2, 3)},
      {"the recovery's echo", false, true, RGB(1, 2, 3)},
      {"already the user colour", false, false, kUserColour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    port.stopFlag = c.stopFlag;
    port.ignoreColourChange = c.ignore;
    port.log.clear();
    SetDesktopColour(c.desktop);
    colour.OnSysColorChange();
    EXPECT_EQ(port.userColour, kUserColour);
    EXPECT_TRUE(port.log.empty());
    EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), c.desktop);
    // The ignore flag serves for one change: the second row sets it, and the handler clears it.
    EXPECT_FALSE(port.ignoreColourChange);
  }
}

TEST_F(Colour, NoRedrawInShowModeFour) {
  port.showMode = 4;
  SetDesktopColour(RGB(9, 9, 9));
  colour.OnSysColorChange();
  EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), kDesktopKeyColour);
  EXPECT_TRUE(port.log.empty());
}

TEST(SameColour, ComparesRedGreenAndBlueOnly) {
  // The two values differ in the top byte alone.
  EXPECT_TRUE(SameColour(0x01000000 | kDesktopKeyColour, kDesktopKeyColour));
  EXPECT_FALSE(SameColour(RGB(0, 36, 25), kDesktopKeyColour));
}

}  // namespace
