// GoogleTest before the X headers, whose macros (None, Bool) its templates would meet.
#include <gtest/gtest.h>

#include "tests/platform_x11/x11_desktop_environment.h"

#include "platform/desktop/desktop_backend.h"
#include "tests/support/test_platform.h"
#include "tests/platform_x11/xvfb_server.h"

namespace x11_test {
namespace {

class X11DesktopEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    server_ = XvfbServer::Start("1024x768x24");
    if (!server_) return;
    desktop_ = platform::x11::X11Desktop::Open(server_->display());
    if (desktop_) tests::RunPlatformOn(desktop_);
  }
  // The program goes back to the virtual desktop, and the X11 desktop's connections are closed
  // before the server goes.
  void TearDown() override {
    if (desktop_) {
      tests::RunPlatformOn(nullptr);
      desktop_->Close();
    }
    server_.reset();
  }

  std::unique_ptr<XvfbServer> server_;
  std::shared_ptr<platform::x11::X11Desktop> desktop_;
};

X11DesktopEnvironment* const kEnvironment =
    static_cast<X11DesktopEnvironment*>(::testing::AddGlobalTestEnvironment(new X11DesktopEnvironment));

}  // namespace

std::shared_ptr<platform::x11::X11Desktop> InstalledX11Desktop() { return kEnvironment->desktop_; }

std::string InstalledX11Display() { return kEnvironment->server_ ? kEnvironment->server_->display() : ""; }

}  // namespace x11_test
