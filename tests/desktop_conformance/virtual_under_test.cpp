/*
 * Adapts VirtualDesktop to the DesktopUnderTest interface. A test drives the backend it gets from
 * here, while the mode, work area and wheel hooks act on the same desktop from the user's side.
 * Pixels come from a separately held screen, so they can still be read after EndBackend. The other
 * hooks dereference the desktop and must come before it.
 */
#include "platform/virtual/virtual_desktop.h"
#include "tests/desktop_conformance/desktop_under_test.h"

namespace conformance {
namespace {

using platform::virtual_desktop::VirtualDesktop;

class VirtualUnderTest final : public DesktopUnderTest {
 public:
  // desktop_ must stay declared before screen_, because members are initialised in declaration
  // order and screen_ is obtained from it.
  VirtualUnderTest() : desktop_(std::make_shared<VirtualDesktop>()), screen_(desktop_->Screen()) {
    desktop_->RequestMode(platform::desktop::DisplayMode{kScreenWidth, kScreenHeight, 32, 60});
  }
  platform::desktop::DesktopBackend* Backend() override { return desktop_.get(); }
  std::shared_ptr<platform::desktop::DesktopBackend> SharedBackend() override { return desktop_; }
  std::uint32_t PixelOnScreen(int x, int y) override {
    const platform::desktop::XrgbImage frame = screen_->Frame();
    // The marker has a non-zero top byte, which the mask below clears in real pixels, so it never
    // equals a colour.
    if (x >= frame.width || y >= frame.height) return 0xDEADBEEF;
    return frame.At(x, y) & 0xFFFFFF;
  }
  bool ChangeModeAsTheUser(int width, int height) override {
    return desktop_->RequestMode(platform::desktop::DisplayMode{width, height, 32, 60});
  }
  void SetWorkAreaAsAPanel(const RECT& area) override { desktop_->SetWorkArea(area); }
  void TurnWheelTowardsTheUser(POINT at) override {
    platform::desktop::DesktopInput input;
    input.kind = platform::desktop::DesktopInput::Kind::Wheel;
    input.at = at;
    // One wheel notch is 120; the negative sign turns it towards the user.
    input.wheelDelta = -120;
    desktop_->InjectInput(input);
  }
  void EndBackend() override { desktop_.reset(); }

 private:
  std::shared_ptr<VirtualDesktop> desktop_;
  // Outlives the desktop: what the screen shows after the program left it.
  const std::shared_ptr<platform::virtual_desktop::VirtualScreen> screen_;
};

}  // namespace

std::unique_ptr<DesktopUnderTest> MakeVirtualDesktop() { return std::make_unique<VirtualUnderTest>(); }

}  // namespace conformance
