// Composes the changed parts of the screen for a backend and hands them over: straight into the
// backend's own screen memory where it lends it, else into a frame of our own that Present
// copies from.
#pragma once

#include <memory>
#include <vector>

#include "platform/ddraw/compositor.h"
#include "platform/ddraw/present_backend.h"

namespace platform::ddraw {

// What one composition wrote, for Hand.
struct ComposedFrame {
  std::vector<RECT> region;  // the rectangles written (or changed, for a lent screen)
  bool intoBackend = false;  // into the backend's own memory (else into the composer's frame)
  // Nothing was composed: the screen is this memory the backend lent, shown as it stands.
  std::shared_ptr<desktop::LentScreen> lent;
};

// Only the presenter thread uses it: Compose with the emulation's lock held, Hand without it.
class FrameComposer {
 public:
  // Composes `region` (rectangles inside the primary) from the surfaces. The whole screen is
  // composed instead when the memory it goes to does not hold the previous screen (new memory,
  // or the frames went elsewhere meanwhile). A null backend: into the composer's own frame.
  // Where the screen is an overlay in memory the backend lent and can show as it stands,
  // nothing is composed and the frame names that memory.
  ComposedFrame Compose(PresentBackend* backend, const SurfaceView& primary, const OverlayPlacement* overlay,
                        std::vector<RECT> region);
  // Shows what Compose wrote (the backend's ShowComposed or Present).
  void Hand(PresentBackend* backend, const ComposedFrame& composed) const;
  // The primary's rows [top, bottom) were written.
  void PrimaryRowsChanged(int top, int bottom) { compositor_.PrimaryRowsChanged(top, bottom); }

 private:
  Compositor compositor_;
  XrgbImage frame_;           // the screen, when backends take it by Present
  bool frameCurrent_ = false;  // frame_ holds the latest screen
};

}  // namespace platform::ddraw
