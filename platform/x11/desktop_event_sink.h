// What the X11 desktop hears from the X server, as the platform's desktop understands it.
// Called on the X11 desktop's event thread, one call at a time.
#pragma once

#include <cstdint>
#include <string>

#include <X11/Xlib.h>

#include "platform/wintypes.h"
#include "platform/x11/screen_mode.h"

namespace platform::x11 {

class DesktopEventSink {
 public:
  virtual ~DesktopEventSink() = default;
  // Input while the pointer is over the bare desktop (no window of any program under it).
  virtual void PointerMoved(POINT /*at*/) {}
  virtual void WheelTurned(int /*delta*/, POINT /*at*/) {}  // +120 away from the user, -120 towards
  virtual void KeyPressed(UINT /*virtualKey*/, POINT /*at*/) {}  // VK_SPACE, VK_PRIOR, VK_NEXT
  virtual void ActivationChanged(bool /*desktopActive*/) {}
  virtual void WorkAreaChanged(const RECT& /*area*/) {}
  virtual void ModeChanged(const ScreenMode& /*mode*/) {}
  // The root window has just been given this size (each RandR change at once, before it has
  // settled): whatever the root showed at the old size must not stay on it.
  virtual void ScreenResized(int /*width*/, int /*height*/) {}
  // Another program's wallpaper appeared on the root (true) or went (false).
  virtual void ForeignWallpaperChanged(bool /*present*/) {}
  // Another program's desktop window covers the root (or no longer does).
  virtual void DesktopWindowChanged(bool /*covered*/) {}
  // A child of the root was destroyed (the witness of a pixmap holder, say), before the
  // wallpaper is looked at again.
  virtual void WindowDestroyed(Window /*window*/) {}
  virtual void RegisteredMessage(const std::string& /*name*/, std::uint32_t /*wParam*/, std::int32_t /*lParam*/) {}
};

}  // namespace platform::x11
