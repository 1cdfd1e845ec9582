// The Wayland desktop on a private headless sway: a background surface on every output showing
// its part of the screen, only changed rectangles sent, outputs resized or added as mode
// changes, and nothing of ours left on the outputs once the desktop is closed. Screens are read
// back with grim, as a user's screenshot would show them.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/wayland/wayland_desktop.h"
#include "tests/platform_wayland/sway_session.h"
#include "tests/platform_wayland/virtual_pointer.h"
#include "tests/support/screen_images.h"

namespace {

using platform::desktop::DesktopInput;
using platform::desktop::DisplayMode;
using platform::desktop::XrgbImage;
using testsupport::Fill;
using testsupport::Solid;
using platform::wayland::WaylandDesktop;
using wayland_test::SwaySession;

constexpr std::uint32_t kRed = 0xC81E14;
constexpr std::uint32_t kBlue = 0x1040D0;
constexpr std::uint32_t kGreen = 0x20A040;
constexpr std::uint32_t kYellow = 0xE0C020;

// Two 320x240 outputs side by side, the second one 40 pixels lower.
constexpr const char* kTwoOutputs =
    "output HEADLESS-1 resolution 320x240 position 0 0\n"
    "output HEADLESS-2 resolution 320x240 position 320 40\n";

bool WaitFor(const std::function<bool()>& condition, int limitMs = 8000) {
  return testsupport::WaitFor(condition, limitMs, 30);
}

class WaylandDesktopTest : public ::testing::Test {
 protected:
  // Skips the test without sway; the test body returns when Ready() is false.
  void StartSway(int outputs, const std::string& config) {
    std::string whyNot;
    sway_ = SwaySession::Start(outputs, config, &whyNot);
    if (!sway_) GTEST_SKIP() << "no headless sway: " << whyNot;
  }
  void OpenDesktop() {
    desktop_ = WaylandDesktop::Open(sway_->Socket());
    ASSERT_TRUE(desktop_) << "the desktop did not open on " << sway_->Socket();
  }
  void Start(int outputs, const std::string& config) {
    StartSway(outputs, config);
    if (sway_) OpenDesktop();
  }
  bool Ready() const { return sway_ && desktop_ && !HasFatalFailure(); }
  void TearDown() override {
    if (desktop_) desktop_->Close();
    desktop_.reset();
    sway_.reset();
  }
  // The pixel of an output's capture, or 0xFFFFFFFF when the capture failed.
  std::uint32_t Pixel(const std::string& output, int x, int y) {
    const XrgbImage image = sway_->Capture(output);
    if (x >= image.width || y >= image.height) return 0xFFFFFFFF;
    return image.At(x, y);
  }
  bool Shows(const std::string& output, int x, int y, std::uint32_t xrgb) {
    return WaitFor([&] { return Pixel(output, x, y) == xrgb; });
  }

  std::unique_ptr<SwaySession> sway_;
  std::shared_ptr<WaylandDesktop> desktop_;
};

TEST_F(WaylandDesktopTest, TheScreenIsTheUnionOfTheOutputsEachShowingItsPart) {
  Start(2, kTwoOutputs);
  if (!Ready()) return;
  EXPECT_EQ(desktop_->Name(), "wayland");
  EXPECT_EQ(desktop_->CurrentMode(), (DisplayMode{640, 280, 32, 60}));
  const auto outputs = desktop_->Outputs();
  ASSERT_EQ(outputs.size(), 2u);
  std::vector<std::string> seen;
  for (const auto& output : outputs) {
    seen.push_back(output.name);
    const RECT expected = output.name == "HEADLESS-1" ? RECT{0, 0, 320, 240} : RECT{320, 40, 640, 280};
    EXPECT_TRUE(output.area.left == expected.left && output.area.top == expected.top &&
                output.area.right == expected.right && output.area.bottom == expected.bottom)
        << output.name << " at " << output.area.left << "," << output.area.top << "-" << output.area.right << ","
        << output.area.bottom;
    EXPECT_EQ(output.scale, 1);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"HEADLESS-1", "HEADLESS-2"}));

  // The left half red, the right half blue, a green square across the seam, 20 pixels into the
  // second output.
  XrgbImage frame = Solid(640, 280, kRed);
  Fill(frame, RECT{320, 0, 640, 280}, kBlue);
  Fill(frame, RECT{300, 50, 340, 90}, kGreen);
  desktop_->Presenter()->Present({RECT{0, 0, 640, 280}}, frame);
  EXPECT_TRUE(Shows("HEADLESS-1", 10, 10, kRed));
  EXPECT_TRUE(Shows("HEADLESS-2", 10, 100, kBlue));
  EXPECT_EQ(Pixel("HEADLESS-1", 310, 60), kGreen);  // screen (310,60): the first output's (310,60)
  EXPECT_EQ(Pixel("HEADLESS-2", 10, 20), kGreen);   // screen (330,60): the second output's (10,20)
  EXPECT_EQ(Pixel("HEADLESS-2", 10, 9), kBlue);     // screen (330,49): just above the square

  // Only the rectangles said to have changed reach the outputs.
  Fill(frame, RECT{400, 100, 440, 140}, kYellow);
  Fill(frame, RECT{20, 20, 60, 60}, kYellow);  // changed but not named
  desktop_->Presenter()->Present({RECT{400, 100, 440, 140}}, frame);
  EXPECT_TRUE(Shows("HEADLESS-2", 100, 80, kYellow));
  EXPECT_EQ(Pixel("HEADLESS-1", 30, 30), kRed) << "a pixel outside the changed rectangles was sent";
}

TEST_F(WaylandDesktopTest, AnOutputResizedOrAddedIsAModeChangeAndIsRedrawn) {
  Start(2, kTwoOutputs);
  if (!Ready()) return;
  std::mutex lock;
  std::vector<DisplayMode> modes;
  auto subscription = desktop_->OnModeChange([&](const DisplayMode& mode) {
    std::lock_guard guard(lock);
    modes.push_back(mode);
  });
  auto lastMode = [&] {
    std::lock_guard guard(lock);
    return modes.empty() ? DisplayMode{0, 0, 0, 0} : modes.back();
  };
  ASSERT_TRUE(sway_->Command({"output", "HEADLESS-2", "resolution", "200x160"}));
  ASSERT_TRUE(WaitFor([&] { return lastMode() == DisplayMode{520, 240, 32, 60}; }))
      << lastMode().width << "x" << lastMode().height;
  EXPECT_EQ(desktop_->CurrentMode(), (DisplayMode{520, 240, 32, 60}));
  // The display adapter redraws the whole new screen after a change of mode.
  XrgbImage frame = Solid(520, 240, kRed);
  Fill(frame, RECT{320, 40, 520, 200}, kGreen);
  desktop_->Presenter()->Present({RECT{0, 0, 520, 240}}, frame);
  EXPECT_TRUE(Shows("HEADLESS-2", 199, 159, kGreen));
  EXPECT_TRUE(Shows("HEADLESS-1", 0, 0, kRed));

  // A third output comes; placed right of the others, it widens the screen.
  ASSERT_TRUE(sway_->Command({"create_output"}));
  ASSERT_TRUE(sway_->Command({"output", "HEADLESS-3", "resolution", "160x120", "position", "520", "0"}));
  ASSERT_TRUE(WaitFor([&] { return lastMode() == DisplayMode{680, 240, 32, 60}; }))
      << lastMode().width << "x" << lastMode().height;
  EXPECT_EQ(desktop_->Outputs().size(), 3u);
  frame = Solid(680, 240, kBlue);
  Fill(frame, RECT{520, 0, 680, 120}, kYellow);
  desktop_->Presenter()->Present({RECT{0, 0, 680, 240}}, frame);
  EXPECT_TRUE(Shows("HEADLESS-3", 80, 60, kYellow));
  EXPECT_TRUE(Shows("HEADLESS-1", 5, 5, kBlue));
}

TEST_F(WaylandDesktopTest, ClosingTakesOurSurfacesOffTheOutputs) {
  StartSway(1, "output HEADLESS-1 resolution 320x240\n");
  if (!sway_) return;
  const std::uint32_t before = Pixel("HEADLESS-1", 100, 100);
  ASSERT_NE(before, kGreen);
  OpenDesktop();
  if (!Ready()) return;
  desktop_->Presenter()->Present({RECT{0, 0, 320, 240}}, Solid(320, 240, kGreen));
  ASSERT_TRUE(Shows("HEADLESS-1", 100, 100, kGreen));
  desktop_->Close();
  EXPECT_TRUE(Shows("HEADLESS-1", 100, 100, before)) << "the compositor's own background is back";
}

// A mouse over our surfaces (the test's virtual pointer): motion, the wheel and buttons become
// desktop input in screen coordinates.
TEST_F(WaylandDesktopTest, PointerWheelAndButtonsOverOurSurfacesAreDesktopInput) {
  Start(2, kTwoOutputs);
  if (!Ready()) return;
  auto mouse = wayland_test::VirtualPointer::Connect(sway_->Socket());
  ASSERT_TRUE(mouse) << "sway offers no virtual pointer";
  std::mutex lock;
  std::vector<DesktopInput> inputs;
  auto subscription = desktop_->OnInput([&](const DesktopInput& input) {
    std::lock_guard guard(lock);
    inputs.push_back(input);
  });
  auto seen = [&](DesktopInput::Kind kind) {
    std::lock_guard guard(lock);
    std::vector<DesktopInput> found;
    for (const DesktopInput& input : inputs) {
      if (input.kind == kind) found.push_back(input);
    }
    return found;
  };
  // The compositor's space is 640x280 here, as the screen is: the second output's (50,30) is
  // the screen's (370,70).
  mouse->MoveTo(370, 70, 640, 280);
  ASSERT_TRUE(WaitFor([&] {
    const auto moves = seen(DesktopInput::Kind::PointerMove);
    return !moves.empty() && moves.back().at.x == 370 && moves.back().at.y == 70;
  }));
  EXPECT_FALSE(seen(DesktopInput::Kind::Activated).empty()) << "the pointer over our surface activates the desktop";
  mouse->TurnWheel(1);
  ASSERT_TRUE(WaitFor([&] { return !seen(DesktopInput::Kind::Wheel).empty(); }));
  EXPECT_EQ(seen(DesktopInput::Kind::Wheel).front().wheelDelta, -120) << "one notch towards the user";
  EXPECT_EQ(seen(DesktopInput::Kind::Wheel).front().at.x, 370);
  mouse->TurnWheel(-2);
  ASSERT_TRUE(WaitFor([&] { return seen(DesktopInput::Kind::Wheel).size() == 2; }));
  EXPECT_EQ(seen(DesktopInput::Kind::Wheel).back().wheelDelta, 240) << "two notches away from the user";
  mouse->Click(BTN_RIGHT);
  ASSERT_TRUE(WaitFor([&] { return !seen(DesktopInput::Kind::ButtonUp).empty(); }));
  EXPECT_EQ(seen(DesktopInput::Kind::ButtonDown).front().button, 3);
  EXPECT_EQ(seen(DesktopInput::Kind::ButtonUp).front().at.y, 70);
}

}  // namespace
