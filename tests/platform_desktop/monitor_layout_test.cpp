// Monitors of the virtual desktop: the layout a user or a test writes, and the screen it makes.
#include "platform/virtual/monitor_layout.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/virtual/virtual_desktop.h"

namespace {

using platform::virtual_desktop::OpenVirtualDesktop;
using platform::virtual_desktop::ParseMonitorLayout;
using platform::virtual_desktop::ScreenOfMonitors;
using platform::virtual_desktop::VirtualDesktop;

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(MonitorLayout, ReadsGeometriesAndRefusesWhatIsNotOne) {
  std::string problem;
  const auto two = ParseMonitorLayout("1280x1024+0+0,1024x768+1280+0", problem);
  ASSERT_TRUE(two) << problem;
  ASSERT_EQ(two->size(), 2u);
  EXPECT_TRUE(Same((*two)[0], RECT{0, 0, 1280, 1024}));
  EXPECT_TRUE(Same((*two)[1], RECT{1280, 0, 2304, 768}));
  // Side by side with a gap below the smaller one: the screen holds both.
  EXPECT_TRUE(Same(ScreenOfMonitors(*two), RECT{0, 0, 2304, 1024}));
  // Stacked, the primary below.
  const auto stacked = ParseMonitorLayout("800x600+0+768,1024x768+0+0", problem);
  ASSERT_TRUE(stacked) << problem;
  EXPECT_TRUE(Same(ScreenOfMonitors(*stacked), RECT{0, 0, 1024, 1368}));

  const char* refused[] = {"",          "1280x1024",       "1280x1024+0+0,",  "0x768+0+0",      "1024x0+0+0",
                           "1024x768-5+0", "16385x768+0+0", "1024x768+0+0 ",   "1024X768+0+0",   "a1024x768+0+0",
                           "1024x768+0+0+0", "1024x768+99999+0"};
  for (const char* text : refused) {
    problem.clear();
    EXPECT_FALSE(ParseMonitorLayout(text, problem)) << '"' << text << '"';
    EXPECT_NE(problem.find("WIDTHxHEIGHT+X+Y"), std::string::npos) << problem;
  }
}

TEST(MonitorLayout, TheVirtualDesktopShowsTheLayoutItIsGiven) {
  ::setenv("VELLORA_VIRTUAL_MONITORS", "1280x1024+0+0,1024x768+1280+0", 1);
  auto desktop = std::dynamic_pointer_cast<VirtualDesktop>(OpenVirtualDesktop(nullptr));
  ::unsetenv("VELLORA_VIRTUAL_MONITORS");
  ASSERT_TRUE(desktop);
  EXPECT_EQ(desktop->CurrentMode().width, 2304);
  EXPECT_EQ(desktop->CurrentMode().height, 1024);
  const auto outputs = desktop->Outputs();
  ASSERT_EQ(outputs.size(), 2u);
  EXPECT_EQ(outputs[0].id, 0);
  EXPECT_TRUE(Same(outputs[1].area, RECT{1280, 0, 2304, 768}));
  EXPECT_NE(desktop->StatusText().find("monitors: 1280x1024+0+0 (primary), 1024x768+1280+0\n"), std::string::npos)
      << desktop->StatusText();

  // A mode of another size is one monitor again; so is a desktop given a layout it cannot read.
  ASSERT_TRUE(desktop->RequestMode({1024, 768, 32, 60}));
  ASSERT_EQ(desktop->Outputs().size(), 1u);
  EXPECT_TRUE(Same(desktop->Outputs()[0].area, RECT{0, 0, 1024, 768}));

  ::setenv("VELLORA_VIRTUAL_MONITORS", "1280x1024", 1);
  auto unread = OpenVirtualDesktop(nullptr);
  ::unsetenv("VELLORA_VIRTUAL_MONITORS");
  ASSERT_EQ(unread->Outputs().size(), 1u);
  EXPECT_EQ(unread->CurrentMode().width, 1024) << "the default screen";
}

}  // namespace
