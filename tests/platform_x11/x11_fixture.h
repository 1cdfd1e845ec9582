// Helpers of the X11 tests: a private Xvfb, a connection to it, captures of the root window
// and bounded waits.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/ddraw/present_backend.h"
#include "platform/x11/x_connection.h"
#include "tests/platform_x11/xvfb_server.h"

namespace x11_test {

// What the screen shows (XGetImage of the root: windows and a compositor's output included).
platform::ddraw::XrgbImage CaptureRoot(platform::x11::XConnection& connection);
std::uint32_t PixelOnScreen(platform::x11::XConnection& connection, int x, int y);

// A frame of vertical bands, one colour each, from left to right.
platform::ddraw::XrgbImage Bands(int width, int height, const std::vector<std::uint32_t>& colours);
platform::ddraw::XrgbImage Solid(int width, int height, std::uint32_t colour);

// Polls `condition` every few milliseconds for up to `limitMs`.
bool WaitFor(const std::function<bool()>& condition, int limitMs = 3000);

// A kForeignTile-square tile published the classic way by a setter that has left (RetainPermanent), as a
// wallpaper setter does; `bothProperties` false writes only _XROOTPMAP_ID.
Pixmap SetForeignWallpaper(const std::string& display, std::uint32_t pixel, bool bothProperties = true);
constexpr unsigned kForeignTile = 64;
// True when the pixmap still exists on the server.
bool PixmapAlive(platform::x11::XConnection& connection, Pixmap pixmap);
// Its width, 0 when it is gone. (A freed pixmap's number comes back for the next client that
// takes the freed client slot: the size tells them apart.)
unsigned PixmapWidth(platform::x11::XConnection& connection, Pixmap pixmap);
// The foreign tile still exists (the number may have come back as a pixmap of ours).
bool ForeignTileAlive(platform::x11::XConnection& connection, Pixmap pixmap);
Pixmap ReadPixmapProperty(platform::x11::XConnection& connection, const char* name);

// Starts a private Xvfb for each test and connects to it; skips the test without Xvfb.
class XvfbTest : public ::testing::Test {
 protected:
  void StartServer(const std::string& screen = "320x240x24");
  void SetUp() override { StartServer(); }
  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<platform::x11::XConnection> probe_;  // the test's own view of the display
};

}  // namespace x11_test
