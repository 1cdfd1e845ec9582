// The desktop backend is chosen once: forced by VELLORA_DESKTOP, else the first desktop whose
// display answers (Wayland, then X11), else the virtual desktop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop/process_desktop.h"
#include "platform/process/desktop_choice.h"
#include "platform/process/desktop_table.h"

namespace {

using platform::desktop::DisplayAnswer;
using platform::process::ChooseDesktop;
using platform::process::DesktopCandidate;

DisplayAnswer Answers(const char*) { return DisplayAnswer::Answers; }
DisplayAnswer Silent(const char*) { return DisplayAnswer::Silent; }
DisplayAnswer Unsuitable(const char*) { return DisplayAnswer::Unsuitable; }
// For candidates that must be decided without asking their display. The failure is recorded at the
// call, and the returned value only lets the choice run on to its end.
DisplayAnswer MustNotProbe(const char*) {
  ADD_FAILURE() << "a display was probed although nothing asked for it";
  return DisplayAnswer::Answers;
}

// Handed in as the Wayland candidate's refusal text, which the choice must return word for word.
constexpr const char* kNoLayer = "no background layer";

TEST(DesktopChoice, ForcedThenDisplaysInOrderThenVirtual) {
  using Probe = DisplayAnswer (*)(const char*);
  // A null string is a variable that is not set, and an empty one must behave the same: "" as the
  // forced name still lets X11 be probed, and "" as a display is never probed. A null probe means
  // that the desktop cannot be asked, so a display of ":0" alone does not select it.
  struct Case {
    const char* forced;
    const char* waylandDisplay;
    Probe wayland;
    const char* x11Display;
    Probe x11;
    const char* expected;  // "" when refused
    // True when the forced name is not a known one. Names are matched exactly: "X11" only warns,
    // and the choice then goes on as if nothing were forced, here to the refusal from Wayland. A
    // known name is taken without a probe, even if its display is not set.
    bool warns;
  } cases[] = {
      {"virtual", "wayland-1", MustNotProbe, ":0", MustNotProbe, "virtual", false},
      {"x11", nullptr, MustNotProbe, nullptr, MustNotProbe, "x11", false},
      {"wayland", nullptr, MustNotProbe, ":0", MustNotProbe, "wayland", false},
      {nullptr, nullptr, MustNotProbe, ":0", Answers, "x11", false},
      {"", nullptr, MustNotProbe, ":0", Answers, "x11", false},
      {nullptr, nullptr, MustNotProbe, ":0", Silent, "virtual", false},
      {nullptr, nullptr, MustNotProbe, nullptr, MustNotProbe, "virtual", false},
      {nullptr, "", MustNotProbe, "", MustNotProbe, "virtual", false},
      // A Wayland session also sets $DISPLAY: Wayland first, X11 never asked.
      {nullptr, "wayland-1", Answers, ":0", MustNotProbe, "wayland", false},
      {nullptr, "wayland-1", Silent, ":0", Answers, "x11", false},
      // A compositor without the layer shell refuses, unless another desktop is asked for.
      {nullptr, "wayland-1", Unsuitable, ":0", MustNotProbe, "", false},
      {"x11", "wayland-1", MustNotProbe, ":0", MustNotProbe, "x11", false},
      {"X11", "wayland-1", Unsuitable, ":0", MustNotProbe, "", true},
      {"mir", nullptr, MustNotProbe, ":0", Answers, "x11", true},
      // Without the X11 desktop built there is nothing to probe for.
      {nullptr, nullptr, MustNotProbe, ":0", nullptr, "virtual", false},
  };
  for (const Case& c : cases) {
    // The order matters twice: Wayland is asked before X11, and the warning lists the names in
    // this order. The virtual desktop stands first but is the last resort, as it has no display or
    // probe.
    const std::vector<DesktopCandidate> candidates{
        {"virtual", nullptr, nullptr, nullptr},
        {"wayland", c.waylandDisplay, c.wayland, kNoLayer},
        {"x11", c.x11Display, c.x11, nullptr},
    };
    const auto choice = ChooseDesktop(c.forced, candidates);
    const std::string label = std::string(c.forced ? c.forced : "(unset)") + " / " +
                              (c.waylandDisplay ? c.waylandDisplay : "(unset)") + " / " +
                              (c.x11Display ? c.x11Display : "(unset)");
    EXPECT_EQ(choice.name, c.expected) << label;
    // A refusal and a name exclude each other: the refusal is empty exactly when a desktop was
    // chosen.
    EXPECT_EQ(choice.refusal.empty(), *c.expected != '\0') << label;
    if (!choice.refusal.empty()) {
      EXPECT_EQ(choice.refusal, kNoLayer) << label;
    }
    EXPECT_EQ(!choice.warning.empty(), c.warns) << label << ": " << choice.warning;
    if (c.warns) {
      EXPECT_NE(choice.warning.find("(virtual or wayland or x11)"), std::string::npos) << choice.warning;
    }
  }
}

// Each realisation has its row in the table of desktops, Wayland before X11.
TEST(DesktopChoice, EachBuiltDesktopHasItsNameAndOpenerInTheTable) {
  using platform::process::FindDesktop;
  const auto* x11 = FindDesktop("x11");
  ASSERT_TRUE(x11);
  EXPECT_TRUE(x11->open && x11->displayAnswers && x11->postToShows);
  EXPECT_STREQ(x11->displayVariable, "DISPLAY");
  const auto* wayland = FindDesktop("wayland");
  ASSERT_TRUE(wayland);
  EXPECT_TRUE(wayland->open && wayland->displayAnswers && wayland->unsuitable);
  EXPECT_STREQ(wayland->displayVariable, "WAYLAND_DISPLAY");
  EXPECT_NE(std::string(wayland->unsuitable).find("this Wayland desktop has no background layer for other programs"),
            std::string::npos);
  // Both pointers lead into the same table, so comparing them compares the order of the rows.
  EXPECT_LT(wayland, x11) << "a Wayland session's XWayland root is not what the user sees";
  const auto* virtualDesktop = FindDesktop("virtual");
  ASSERT_TRUE(virtualDesktop && virtualDesktop->open);
  EXPECT_EQ(virtualDesktop->displayAnswers, nullptr) << "the virtual desktop needs no display";
  // Opened without a display name, and it must still succeed: this is the desktop left when no
  // display answers.
  auto opened = virtualDesktop->open(nullptr);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->Name(), "virtual");
  EXPECT_NE(opened->StatusText().find("display: virtual"), std::string::npos) << opened->StatusText();
  // Displays that do not exist do not answer.
  EXPECT_EQ(x11->displayAnswers(":999999"), DisplayAnswer::Silent);
  EXPECT_EQ(wayland->displayAnswers("vellora-no-such-wayland-display"), DisplayAnswer::Silent);
  // Opening a display that is not there gives null, so a caller has to check the result even after
  // choosing this desktop by name.
  EXPECT_EQ(wayland->open("vellora-no-such-wayland-display"), nullptr);
  // With no X server to reach, the call returns 0 instead of failing harder.
  EXPECT_EQ(x11->postToShows(":999999", "Quorrel_Menu", 1, 0), 0);
}

TEST(DesktopChoice, TestsRunOnTheVirtualDesktop) {
  // test_main forces the virtual desktop; the chosen backend says which it is.
  EXPECT_EQ(platform::desktop::ProcessDesktop().Name(), "virtual");
}

}  // namespace
