// The desktop backend is chosen once: forced by VELLORA_DESKTOP, else X11 when $DISPLAY answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop/process_desktop.h"
#include "platform/process/desktop_choice.h"
#include "platform/process/desktop_table.h"

namespace {

using platform::process::ChooseDesktopName;
using platform::process::DesktopRequest;

bool Answers(const char*) { return true; }
bool Silent(const char*) { return false; }
bool MustNotProbe(const char*) {
  ADD_FAILURE() << "the display was probed although nothing asked for it";
  return true;
}

TEST(DesktopChoice, ForcedThenDisplayThenVirtual) {
  struct Case {
    const char* forced;
    const char* display;
    bool (*probe)(const char*);
    const char* expected;
    bool warns;
  } cases[] = {
      {"virtual", ":0", MustNotProbe, "virtual", false},
      {"x11", nullptr, MustNotProbe, "x11", false},
      {nullptr, ":0", Answers, "x11", false},
      {"", ":0", Answers, "x11", false},
      {nullptr, ":0", Silent, "virtual", false},
      {nullptr, nullptr, MustNotProbe, "virtual", false},
      {nullptr, "", MustNotProbe, "virtual", false},
      {"wayland", ":0", Answers, "x11", true},
      {"X11", nullptr, MustNotProbe, "virtual", true},
      // Without the X11 desktop built there is nothing to probe for.
      {nullptr, ":0", nullptr, "virtual", false},
  };
  const std::vector<std::string> known{"virtual", "x11"};
  for (const Case& c : cases) {
    std::string warning;
    const std::string name = ChooseDesktopName(DesktopRequest{c.forced, c.display}, known, c.probe, &warning);
    const std::string label = std::string(c.forced ? c.forced : "(unset)") + " / " + (c.display ? c.display : "(unset)");
    EXPECT_EQ(name, c.expected) << label;
    EXPECT_EQ(!warning.empty(), c.warns) << label << ": " << warning;
    if (c.warns) {
      EXPECT_NE(warning.find("(virtual or x11)"), std::string::npos) << warning;
    }
  }
}

// Each realisation has its row in the table of desktops.
TEST(DesktopChoice, EachBuiltDesktopHasItsNameAndOpenerInTheTable) {
  using platform::process::FindDesktop;
  const auto* x11 = FindDesktop("x11");
  ASSERT_TRUE(x11);
  EXPECT_TRUE(x11->open && x11->displayAnswers && x11->postToShows);
  const auto* virtualDesktop = FindDesktop("virtual");
  ASSERT_TRUE(virtualDesktop && virtualDesktop->open);
  EXPECT_EQ(virtualDesktop->displayAnswers, nullptr) << "the virtual desktop needs no display";
  auto opened = virtualDesktop->open(nullptr);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->Name(), "virtual");
  EXPECT_NE(opened->StatusText().find("display: virtual"), std::string::npos) << opened->StatusText();
  EXPECT_FALSE(FindDesktop("wayland"));
  // An X display that does not exist does not answer.
  EXPECT_FALSE(x11->displayAnswers(":999999"));
  EXPECT_EQ(x11->postToShows(":999999", "Quorrel_Menu", 1, 0), 0);
}

TEST(DesktopChoice, TestsRunOnTheVirtualDesktop) {
  // test_main forces the virtual desktop; the chosen backend says which it is.
  EXPECT_EQ(platform::desktop::ProcessDesktop().Name(), "virtual");
}

}  // namespace
