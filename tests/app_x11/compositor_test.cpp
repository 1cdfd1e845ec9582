// Under a compositing manager (picom, xrender backend) the desktop shows what the manager
// paints: a transition's frames between two pictures must still reach the screen.
#include "tests/app_x11/show_on_x11.h"

#include <set>

#include "tests/platform_x11/x11_fixture.h"

namespace x11show {
namespace {

class CompositedShow : public ShowOnX11 {
 protected:
  void StartCompositor() {
    if (!x11_test::ProgramInstalled("picom")) GTEST_SKIP() << "picom is not installed";
    compositor_ = x11_test::BackgroundProgram::Start(
        server_->display(), {"picom", "--config", "/dev/null", "--backend", "xrender", "--no-vsync"});
    ASSERT_TRUE(compositor_);
    const Atom selection = probe_->Intern("_NET_WM_CM_S0");
    ASSERT_TRUE(WaitUntil([&] { return XGetSelectionOwner(probe_->display(), selection) != None; }, 10000))
        << "picom did not start";
  }
  void TearDown() override {
    ShowOnX11::TearDown();  // the show ends first, then the manager, then the server
    compositor_.reset();
  }
  std::unique_ptr<x11_test::BackgroundProgram> compositor_;
};

constexpr std::uint32_t kRed = 0xC00000, kBlue = 0x0000C0;

// How a row of the screen looks: which of the two colours it holds, and whether any other.
struct RowLook {
  bool red = false, blue = false, other = false;
  bool Intermediate() const { return other || (red && blue); }
};
RowLook LookAt(const platform::ddraw::XrgbImage& shot, int y) {
  RowLook look;
  for (int x = 0; x < shot.width; ++x) {
    const std::uint32_t pixel = shot.pixels[static_cast<std::size_t>(y) * shot.width + x];
    if (pixel == kRed) look.red = true;
    else if (pixel == kBlue) look.blue = true;
    else look.other = true;
  }
  return look;
}

TEST_F(CompositedShow, ATransitionsFramesReachTheCompositedScreen) {
  StartServer("320x240x24");
  if (IsSkipped() || HasFatalFailure()) return;
  StartCompositor();
  if (IsSkipped() || HasFatalFailure()) return;
  AddSolidPicture("a.bmp", 320, 240, kRed);
  AddSolidPicture("b.bmp", 320, 240, kBlue);
  ShowSettings settings;
  settings.options = 4;        // transitions on
  settings.transitions = {1};  // the slide from the left: both pictures show while it runs
  StartShow(settings);
  // Until the show's first frame, the manager paints its own grey where no wallpaper is.
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::uint32_t middle = Pixel(160, 120);
        return middle == kRed || middle == kBlue;
      },
      60000))
      << std::hex << Pixel(160, 120);
  const std::string first = WaitForPictureAtRest();
  ASSERT_FALSE(first.empty());
  const std::uint32_t from = Pixel(160, 120);
  ASSERT_TRUE(from == kRed || from == kBlue) << std::hex << from;
  const std::uint32_t to = from == kRed ? kBlue : kRed;

  const CtlOutcome status = Ctl({"status"});
  EXPECT_EQ(Field(status.out, "compositing manager").rfind("running", 0), 0u) << status.out;

  ASSERT_EQ(Ctl({"next"}).status, 0);
  // Every capture until the new picture stands; the distinct in-between ones are counted.
  std::set<std::vector<std::uint32_t>> between;
  bool arrived = WaitUntil(
      [&] {
        const platform::ddraw::XrgbImage shot = Capture();
        const RowLook look = LookAt(shot, 120);
        if (look.Intermediate()) between.insert(shot.pixels);
        return !look.Intermediate() && (to == kBlue ? look.blue : look.red);
      },
      30000);
  EXPECT_TRUE(arrived) << "the new picture did not arrive";
  EXPECT_GE(between.size(), 3u) << "the transition's frames did not reach the composited screen";
  EXPECT_TRUE(compositor_->Running());
}

}  // namespace
}  // namespace x11show
