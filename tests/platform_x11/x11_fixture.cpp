/*
 * Captures what an X server's root window shows, builds frames to compare it with, and plays the
 * part of another program that sets the wallpaper. Captures turn server pixels into XRGB through a
 * layout made from the image's own masks and byte order, so a comparison does not depend on the
 * screen's format. The fixture starts the server before it connects, and the capture and pixmap
 * helpers borrow a connection such as this one. SetForeignWallpaper opens and closes its own, so
 * its pixmap has to be found again by number through PixmapWidth.
 */
#include "tests/platform_x11/x11_fixture.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "platform/x11/frame_image.h"

namespace x11_test {

using platform::ddraw::XrgbImage;
using platform::x11::XConnection;

XrgbImage CaptureRoot(XConnection& connection) {
  Display* display = connection.display();
  XWindowAttributes attributes;
  XGetWindowAttributes(display, connection.root(), &attributes);
  XrgbImage shot;
  // The size comes from the server's answer above, since XGetImage refuses a rectangle that
  // reaches outside the root. On failure the caller gets the picture as constructed, without
  // pixels.
  XImage* image = XGetImage(display, connection.root(), 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return shot;
  const auto layout = platform::x11::PixelLayout::FromMasks(image->red_mask, image->green_mask, image->blue_mask,
                                                            image->bits_per_pixel, image->byte_order == MSBFirst);
  platform::x11::PixelPacker packer(layout);
  shot.width = image->width;
  shot.height = image->height;
  shot.pixels.resize(static_cast<std::size_t>(shot.width) * shot.height);
  for (int y = 0; y < shot.height; ++y) {
    // Source rows advance by bytes_per_line, which may include padding, while the target is packed
    // at `width` pixels a row.
    packer.UnpackRow(reinterpret_cast<const std::uint8_t*>(image->data) + static_cast<std::size_t>(y) * image->bytes_per_line,
                     shot.pixels.data() + static_cast<std::size_t>(y) * shot.width, shot.width);
  }
  // Frees the pixel data together with the XImage, so it must follow the last UnpackRow.
  XDestroyImage(image);
  return shot;
}

std::uint32_t PixelOnScreen(XConnection& connection, int x, int y) {
  XImage* image = XGetImage(connection.display(), connection.root(), x, y, 1, 1, AllPlanes, ZPixmap);
  // A failed read gives a value with the top byte set, which no plain 0x00RRGGBB colour equals.
  if (!image) return 0xFFFFFFFF;
  const auto layout = platform::x11::PixelLayout::FromMasks(image->red_mask, image->green_mask, image->blue_mask,
                                                            image->bits_per_pixel, image->byte_order == MSBFirst);
  const std::uint32_t colour = layout.Unpack(static_cast<std::uint32_t>(XGetPixel(image, 0, 0)));
  XDestroyImage(image);
  return colour;
}

XrgbImage Bands(int width, int height, const std::vector<std::uint32_t>& colours) {
  XrgbImage frame;
  frame.width = width;
  frame.height = height;
  frame.pixels.resize(static_cast<std::size_t>(width) * height);
  const int count = static_cast<int>(colours.size());
  for (int y = 0; y < height; ++y) {
    // Integer division picks the band: with width 320 and three colours, x = 106 gives 318 / 320 =
    // 0, x = 107 gives 321 / 320 = 1 and x = 319 gives 957 / 320 = 2. `colours` needs at least one
    // entry.
    for (int x = 0; x < width; ++x) frame.pixels[static_cast<std::size_t>(y) * width + x] = colours[x * count / width];
  }
  return frame;
}

XrgbImage Solid(int width, int height, std::uint32_t colour) { return Bands(width, height, {colour}); }

bool WaitFor(const std::function<bool()>& condition, int limitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // One last look after the deadline: a condition that came true during the final sleep still
  // counts, and a limit of 0 still tests once.
  return condition();
}

Pixmap SetForeignWallpaper(const std::string& displayName, std::uint32_t pixel, bool bothProperties) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return None;
  const Window root = DefaultRootWindow(display);
  const Pixmap pixmap = XCreatePixmap(display, root, kForeignTile, kForeignTile,
                                      static_cast<unsigned>(DefaultDepth(display, DefaultScreen(display))));
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  XSetForeground(display, gc, pixel);
  XFillRectangle(display, pixmap, gc, 0, 0, kForeignTile, kForeignTile);
  XFreeGC(display, gc);
  // Xlib takes format 32 property data as an array of long, even where long has 64 bits, so the id
  // must be passed as an unsigned long and not as a 32-bit integer.
  const unsigned long value = pixmap;
  auto data = reinterpret_cast<const unsigned char*>(&value);
  XChangeProperty(display, root, XInternAtom(display, "_XROOTPMAP_ID", False), XA_PIXMAP, 32, PropModeReplace, data, 1);
  if (bothProperties) {
    XChangeProperty(display, root, XInternAtom(display, "ESETROOT_PMAP_ID", False), XA_PIXMAP, 32, PropModeReplace,
                    data, 1);
  }
  XSetWindowBackgroundPixmap(display, root, pixmap);
  // A new background pixmap is not painted by itself; clearing the window tiles it over the root.
  XClearWindow(display, root);
  // Must come before the close: by default the server frees a client's pixmaps when its connection
  // ends, and the published id would then name nothing.
  XSetCloseDownMode(display, RetainPermanent);
  XCloseDisplay(display);
  return pixmap;
}

unsigned PixmapWidth(XConnection& connection, Pixmap pixmap) {
  Window root;
  int x, y;
  unsigned w = 0, h, border, depth;
  // A pixmap that is gone raises an X error. Comparing the error count around the request catches
  // it, and the XSync makes sure that errors still on their way are counted before the comparison.
  const unsigned long errorsBefore = connection.ErrorCount();
  const Status ok = XGetGeometry(connection.display(), pixmap, &root, &x, &y, &w, &h, &border, &depth);
  XSync(connection.display(), False);
  return ok && connection.ErrorCount() == errorsBefore ? w : 0;
}

bool PixmapAlive(XConnection& connection, Pixmap pixmap) { return PixmapWidth(connection, pixmap) != 0; }

bool ForeignTileAlive(XConnection& connection, Pixmap pixmap) { return PixmapWidth(connection, pixmap) == kForeignTile; }

Pixmap ReadPixmapProperty(XConnection& connection, const char* name) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  Pixmap pixmap = None;
  // Asks for one 32-bit unit and leaves the property in place. A missing property or one of
  // another type still returns Success, hence the checks of type and count.
  if (XGetWindowProperty(connection.display(), connection.root(), connection.Intern(name), 0, 1, False, XA_PIXMAP,
                         &type, &format, &count, &remaining, &data) == Success &&
      type == XA_PIXMAP && count == 1 && data) {
    pixmap = static_cast<Pixmap>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data) XFree(data);
  return pixmap;
}

void XvfbTest::StartServer(const std::string& screen) {
  // Closes the old connection while its server still runs, because Xlib ends the process by
  // default when a connection breaks. The members' order does the same at destruction: probe_ goes
  // before server_.
  probe_.reset();
  server_ = XvfbServer::Start(screen);
  // Skipping returns from this function only, so a test body that calls StartServer itself carries
  // on after the call.
  if (!server_) GTEST_SKIP() << "Xvfb is not available";
  probe_ = XConnection::Open(server_->display());
  ASSERT_TRUE(probe_) << "cannot connect to " << server_->display();
}

}  // namespace x11_test
