// The desktop backend is chosen once: forced by VELLORA_DESKTOP, else X11 when $DISPLAY answers.
#include <gtest/gtest.h>

#include <string>

#include "platform/process/desktop_choice.h"

namespace {

using platform::process::ChooseDesktopKind;
using platform::process::DesktopKind;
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
    DesktopKind expected;
    bool warns;
  } cases[] = {
      {"virtual", ":0", MustNotProbe, DesktopKind::Virtual, false},
      {"x11", nullptr, MustNotProbe, DesktopKind::X11, false},
      {nullptr, ":0", Answers, DesktopKind::X11, false},
      {"", ":0", Answers, DesktopKind::X11, false},
      {nullptr, ":0", Silent, DesktopKind::Virtual, false},
      {nullptr, nullptr, MustNotProbe, DesktopKind::Virtual, false},
      {nullptr, "", MustNotProbe, DesktopKind::Virtual, false},
      {"wayland", ":0", Answers, DesktopKind::X11, true},
      {"X11", nullptr, MustNotProbe, DesktopKind::Virtual, true},
  };
  for (const Case& c : cases) {
    std::string warning;
    DesktopKind kind = ChooseDesktopKind(DesktopRequest{c.forced, c.display}, c.probe, &warning);
    const std::string label = std::string(c.forced ? c.forced : "(unset)") + " / " + (c.display ? c.display : "(unset)");
    EXPECT_EQ(kind, c.expected) << label;
    EXPECT_EQ(!warning.empty(), c.warns) << label << ": " << warning;
  }
}

TEST(DesktopChoice, TestsRunOnTheVirtualDesktop) {
  // test_main forces the virtual desktop; the chosen backend says which it is.
  EXPECT_EQ(platform::desktop::CurrentBackend()->Name(), "virtual");
}

}  // namespace
