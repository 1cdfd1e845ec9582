// Where the presenter sends the visible screen, and what the frame recording hears.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ddraw/surface_format.h"
#include "platform/desktop/desktop_types.h"
#include "platform/wintypes.h"

namespace platform::ddraw {

// A picture of the screen: 0x00RRGGBB pixels, top row first, no padding.
using XrgbImage = desktop::XrgbImage;

// A borrowed view of surface memory.
struct SurfaceView {
  const std::uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  long pitch = 0;
  SurfaceFormat format = SurfaceFormat::Unknown;
};

// A backend shows what the presenter composed. Present is called on the presenter's thread,
// outside every lock of the emulation, with the whole visible screen and the rectangles of it
// that changed since the previous call (all of it after a mode change).
using PresentBackend = desktop::FramePresenter;
// A backend's own screen memory that the presenter composes into (see ComposeInto).
using FrameTarget = desktop::FrameTarget;

// Replaces where frames go (default: the desktop backend's presenter). The next presentation
// sends the whole screen.
void SetPresentBackend(std::shared_ptr<PresentBackend> backend);

// Hears every flip and every write to a visible surface (the primary, an overlay's front
// buffer), in order. Called with the emulation's lock held: copy what is needed and return.
enum class VisibleSurface { Primary, Overlay };
class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  virtual void OnFlip(const SurfaceView& newFront) = 0;
  virtual void OnVisibleWrite(VisibleSurface surface, const RECT& area, const SurfaceView& after) = 0;
};
void SetFrameObserver(FrameObserver* observer);  // null: none

// Waits (up to two seconds) until every pending flip has completed and every change has been
// presented.
void WaitForPresentation();
// The visible screen as composed from the current primary and overlay (waits for presentation
// first).
XrgbImage CaptureVisibleScreen();
// Tells the emulation that the desktop's background colour may have changed (the emulation
// also hears the backend's colour changes); the desktop repaints the screen when it did.
void DesktopBackgroundChanged();

}  // namespace platform::ddraw
