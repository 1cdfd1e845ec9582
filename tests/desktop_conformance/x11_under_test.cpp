// GoogleTest before the X headers, whose macros (None, Bool) its templates would meet.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "platform/x11/x11_desktop.h"
#include "tests/desktop_conformance/desktop_under_test.h"
#include "tests/platform_x11/x11_fixture.h"

namespace conformance {
namespace {

using platform::x11::X11Desktop;
using platform::x11::XConnection;

// Uses two connections to one private Xvfb server: desktop_ is the backend being tested, and
// probe_ plays the user, the panel and the observer. The probe stays open after EndBackend, so the
// screen can still be read.
class X11UnderTest final : public DesktopUnderTest {
 public:
  X11UnderTest() {
    server_ = x11_test::XvfbServer::Start("320x240x24");
    if (!server_) return;
    probe_ = XConnection::Open(server_->display());
    desktop_ = X11Desktop::Open(server_->display());
  }
  ~X11UnderTest() override { EndBackend(); }

  // Also null when only the probe failed to open, since the pixel, work area and wheel hooks
  // dereference it.
  platform::desktop::DesktopBackend* Backend() override { return probe_ ? desktop_.get() : nullptr; }
  std::shared_ptr<platform::desktop::DesktopBackend> SharedBackend() override { return desktop_; }
  std::uint32_t PixelOnScreen(int x, int y) override { return x11_test::PixelOnScreen(*probe_, x, y) & 0xFFFFFF; }
  bool ChangeModeAsTheUser(int width, int height) override {
    if (!x11_test::ProgramInstalled("xrandr")) return false;
    const std::string mode = std::to_string(width) + "x" + std::to_string(height) + "_t";
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    const std::string& d = server_->display();
    // The mode must be defined, then attached to the output, then selected; a failing step stops
    // the rest. All four timings of a direction equal the visible size, so 160 x 120 becomes
    // "160x120_t" 10 160 160 160 160 120 120 120 120.
    return x11_test::RunOnDisplay(d, {"xrandr", "--newmode", mode, "10", w, w, w, w, h, h, h, h}) == 0 &&
           x11_test::RunOnDisplay(d, {"xrandr", "--addmode", "screen", mode}) == 0 &&
           x11_test::RunOnDisplay(d, {"xrandr", "--output", "screen", "--mode", mode}) == 0;
  }
  void SetWorkAreaAsAPanel(const RECT& area) override {
    Display* display = probe_->display();
    // Xlib takes 32-bit property items as an array of long, even where long has 64 bits. The edges
    // become position and size: {0, 20, 320, 240} is stored as 0, 20, 320, 220.
    long values[4] = {area.left, area.top, area.right - area.left, area.bottom - area.top};
    XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_WORKAREA", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<unsigned char*>(values), 4);
    // Waits until the server has handled the change, so that the property is set when the hook
    // returns.
    XSync(display, False);
  }
  void TurnWheelTowardsTheUser(POINT at) override {
    Display* display = probe_->display();
    // Screen -1 means the screen the pointer is already on.
    XTestFakeMotionEvent(display, -1, at.x, at.y, CurrentTime);
    // Button 5 is the wheel turned towards the user; a press and its release make one step.
    XTestFakeButtonEvent(display, 5, True, CurrentTime);
    XTestFakeButtonEvent(display, 5, False, CurrentTime);
    XSync(display, False);
  }
  void EndBackend() override {
    if (desktop_) desktop_->Close();
    desktop_.reset();
  }

 private:
  // Members are destroyed in reverse order, so the server outlives both connections.
  std::unique_ptr<x11_test::XvfbServer> server_;
  std::unique_ptr<XConnection> probe_;
  std::shared_ptr<X11Desktop> desktop_;
};

}  // namespace

std::unique_ptr<DesktopUnderTest> MakeX11Desktop() { return std::make_unique<X11UnderTest>(); }

}  // namespace conformance
