// Windowed use of DirectDraw: a primary surface with a clipper bound to a window stands for that
// window's part of the screen. A Blt onto it, with a destination in the coordinates that
// GetWindowRect answers for the window, lands in the window's own pixels, clipped to the window
// and drawn only while the window and all its parents are shown; the desktop's memory, which
// the compositor shows, is not touched. The window's whole picture also goes to the window
// system's window pictures (platform/user/window_pixels.h, where present), which the GUI
// realisation shows; a window painter hears every change; tests read the pixels here.
#pragma once

#include <memory>

#include "platform/ddraw/present_backend.h"
#include "platform/wintypes.h"

namespace platform::ddraw {

class WindowPainter {
 public:
  virtual ~WindowPainter() = default;
  // Called on the drawing thread, outside every lock of the emulation: `area` (in the window's
  // own coordinates) changed; `pixels` is the whole window as drawn so far.
  virtual void PaintWindow(HWND window, const RECT& area, const XrgbImage& pixels) = 0;
};

// Replaces the painter (null: none; the pixels are only kept).
void SetWindowPainter(std::shared_ptr<WindowPainter> painter);

// What was drawn into the window through DirectDraw, at the window's size when it was last
// drawn into (black where nothing was drawn); empty for a window never drawn into or destroyed.
XrgbImage CaptureWindow(HWND window);

}  // namespace platform::ddraw
