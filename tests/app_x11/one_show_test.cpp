// One show per X display: a second show from another session is refused and the first goes
// on (one of the same session ends as ever, exit status 0, with one line); a show that was
// killed leaves nothing in the server once the next one runs.
#include "tests/app_x11/show_on_x11.h"

#include <algorithm>
#include <filesystem>

#include "platform/x11/pixmap_holder.h"

namespace x11show {
namespace {

class OneShowPerDisplay : public ShowOnX11 {
 protected:
  void StartShowOfSolids() {
    StartServer("320x240x24");
    if (IsSkipped() || HasFatalFailure()) return;
    AddSolidPicture("a.bmp", 320, 240, 0xC00000);
    AddSolidPicture("b.bmp", 320, 240, 0x00A000);
    StartShow(ShowSettings{});
  }
};

TEST_F(OneShowPerDisplay, ASecondShowFromAnotherSessionIsRefused) {
  StartShowOfSolids();
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_FALSE(WaitForPictureAtRest().empty());
  const std::uint32_t shown = Pixel(160, 120);

  const std::filesystem::path otherSession = folder_.string() + "-other-session";
  std::filesystem::create_directories(otherSession);
  std::filesystem::permissions(otherSession, std::filesystem::perms::owner_all);
  const CtlOutcome second =
      RunToEnd("vellora", {}, {"VELLORA_DESKTOP=x11", "XDG_RUNTIME_DIR=" + otherSession.string()});
  EXPECT_NE(second.status, 0) << second.out;
  EXPECT_NE(second.out.find("another show"), std::string::npos) << second.out;
  EXPECT_EQ(std::count(second.out.begin(), second.out.end(), '\n'), 1) << second.out;
  // The first show still holds the root.
  EXPECT_EQ(Pixel(160, 120), shown);
  EXPECT_FALSE(PictureOnShow().empty());
  std::filesystem::remove_all(otherSession);

  // A second show of the same session ends as a second copy of a session always has: status 0.
  const CtlOutcome sameSession = RunToEnd("vellora", {}, {"VELLORA_DESKTOP=x11"});
  EXPECT_EQ(sameSession.status, 0) << sameSession.out;
  EXPECT_NE(sameSession.out.find("already running"), std::string::npos) << sameSession.out;
}

TEST_F(OneShowPerDisplay, WhatAKilledShowLeftIsFreedByTheNext) {
  StartShowOfSolids();
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_FALSE(WaitForPictureAtRest().empty());
  KillShow();
  const std::vector<platform::x11::HeldPixmap> left = platform::x11::FindHolders(*probe_);
  ASSERT_FALSE(left.empty()) << "a killed show leaves its retained pixmaps";

  StartShow(ShowSettings{});
  ASSERT_FALSE(WaitForPictureAtRest().empty());
  for (const platform::x11::HeldPixmap& held : left) {
    EXPECT_FALSE(platform::x11::HolderAlive(*probe_, held)) << std::hex << held.pixmap;
  }
}

}  // namespace
}  // namespace x11show
