/*
 * Runs the DesktopUnderTest hooks against a WaylandDesktop connected to a sway session that this
 * object starts and owns. The hooks reach the compositor by other routes than the backend:
 * commands for the mode, captures for pixels and a virtual pointer for the wheel. If the session
 * does not start, no desktop is opened and Backend() is null, so a caller must test that before
 * using the other hooks.
 */
#include "platform/wayland/wayland_desktop.h"
#include "tests/desktop_conformance/desktop_under_test.h"
#include "tests/platform_wayland/sway_session.h"
#include "tests/platform_wayland/virtual_pointer.h"

namespace conformance {
namespace {

using platform::wayland::WaylandDesktop;

// One output of the screen's size on a private headless sway; the screen read back with grim.
class WaylandUnderTest final : public DesktopUnderTest {
 public:
  WaylandUnderTest() {
    std::string whyNot;
    sway_ = wayland_test::SwaySession::Start(
        1, "output HEADLESS-1 resolution " + std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "\n",
        &whyNot);
    if (sway_) desktop_ = WaylandDesktop::Open(sway_->Socket());
  }
  ~WaylandUnderTest() override { EndBackend(); }

  platform::desktop::DesktopBackend* Backend() override { return desktop_.get(); }
  std::shared_ptr<platform::desktop::DesktopBackend> SharedBackend() override { return desktop_; }
  std::uint32_t PixelOnScreen(int x, int y) override {
    // Each call captures the whole output anew, so a pixel reflects the screen at the time of the
    // call.
    const platform::desktop::XrgbImage screen = sway_->Capture("HEADLESS-1");
    return x < screen.width && y < screen.height ? screen.At(x, y) : 0xFFFFFFFF;
  }
  bool ChangeModeAsTheUser(int width, int height) override {
    return sway_->Command({"output", "HEADLESS-1", "resolution", std::to_string(width) + "x" + std::to_string(height)});
  }
  void SetWorkAreaAsAPanel(const RECT&) override {}
  bool LearnsTheWorkArea() const override { return false; }
  void TurnWheelTowardsTheUser(POINT at) override {
    // The pointer connects on first use and is kept for later turns; if it cannot connect, no
    // input is sent.
    if (!mouse_) mouse_ = wayland_test::VirtualPointer::Connect(sway_->Socket());
    if (!mouse_) return;
    // The size is read at every turn, so that the position still fits after ChangeModeAsTheUser.
    const platform::desktop::DisplayMode mode = desktop_ ? desktop_->CurrentMode() : platform::desktop::DisplayMode{};
    mouse_->MoveTo(at.x, at.y, mode.width, mode.height);
    mouse_->TurnWheel(1);
  }
  void EndBackend() override {
    // Close comes before the reset because a holder of SharedBackend() may keep the object alive;
    // dropping this reference alone would not end the connection.
    if (desktop_) desktop_->Close();
    desktop_.reset();
  }
  bool KeepsTheColourAfterTheProgram() const override { return false; }

 private:
  // Declared first so that it is destroyed last, after the pointer and the desktop that were
  // opened on its socket.
  std::unique_ptr<wayland_test::SwaySession> sway_;
  std::shared_ptr<WaylandDesktop> desktop_;
  std::unique_ptr<wayland_test::VirtualPointer> mouse_;
};

}  // namespace

std::unique_ptr<DesktopUnderTest> MakeWaylandDesktop() { return std::make_unique<WaylandUnderTest>(); }

}  // namespace conformance
