/*
 * Combines Xlib's client-side record of the default screen, its visual's pixel layout and RandR's
 * current rate into one ScreenMode. The size follows a RandR change only once
 * XRRUpdateConfiguration has been given its event.
 */
#include "platform/x11/screen_mode.h"

#include <X11/extensions/Xrandr.h>

#include "platform/x11/frame_image.h"

namespace platform::x11 {

ScreenMode ReadScreenMode(XConnection& connection) {
  Display* display = connection.display();
  ScreenMode mode;
  mode.width = DisplayWidth(display, connection.screen());
  mode.height = DisplayHeight(display, connection.screen());
  const int depth = DefaultDepth(display, connection.screen());
  const PixelLayout layout = DefaultVisualLayout(connection);
  // A 15-bit screen keeps 16-bit pixels with five bits of green: the 1555 layout.
  mode.bitsPerPixel = (depth == 15 || (layout.bitsPerPixel == 16 && layout.green.bits == 5)) ? 15 : layout.bitsPerPixel;
  int eventBase = 0, errorBase = 0;
  if (XRRQueryExtension(display, &eventBase, &errorBase)) {
    if (XRRScreenConfiguration* config = XRRGetScreenInfo(display, connection.root())) {
      const short rate = XRRConfigCurrentRate(config);
      // A rate of 0 means RandR knows none; the struct's 60 then stands, as it does without the
      // extension.
      if (rate > 0) mode.refreshRate = rate;
      XRRFreeScreenConfigInfo(config);
    }
  }
  return mode;
}

}  // namespace platform::x11
