/*
 * Brings the changed rectangles of the screen to a backend by one of three routes: lent overlay
 * memory shown as it stands, composition inside the backend's memory, or composition into frame_.
 * Compose tries them in that order and records the outcome in a ComposedFrame, from which Hand
 * picks the matching backend call.
 */
#include "platform/ddraw/frame_composer.h"

#include "platform/ddraw/rect_math.h"

namespace platform::ddraw {

ComposedFrame FrameComposer::Compose(PresentBackend* backend, const SurfaceView& primary,
                                     const OverlayPlacement* overlay, std::vector<RECT> region) {
  const RECT whole = WholeRect(primary.width, primary.height);
  if (backend && overlay && overlay->lent && compositor_.ScreenIsOverlay(primary, *overlay) &&
      backend->CanShowLent(*overlay->lent)) {
    frameCurrent_ = false;  // the composer's frame, if in use again, is composed whole
    return ComposedFrame{std::move(region), false, overlay->lent};
  }
  const bool intoBackend =
      backend && backend->ComposeInto(primary.width, primary.height, [&](const FrameTarget& target) {
        // Widening the captured region here also widens what Compose returns, so ShowComposed is
        // given the whole screen too.
        if (target.fresh) region.assign(1, whole);
        for (const RECT& area : region) compositor_.Compose(primary, overlay, area, target);
      });
  if (intoBackend) {
    frameCurrent_ = false;
    return ComposedFrame{std::move(region), true, nullptr};
  }
  if (frame_.width != primary.width || frame_.height != primary.height) {
    frame_.width = primary.width;
    frame_.height = primary.height;
    frame_.pixels.assign(static_cast<std::size_t>(frame_.width) * frame_.height, 0);
    frameCurrent_ = false;
  }
  // After a resize or a frame sent by another route, frame_ lacks earlier changes, and a partial
  // region would leave stale pixels around it.
  if (!frameCurrent_) region.assign(1, whole);
  frameCurrent_ = true;
  for (const RECT& area : region) compositor_.Compose(primary, overlay, area, frame_);
  return ComposedFrame{std::move(region), false, nullptr};
}

void FrameComposer::Hand(PresentBackend* backend, const ComposedFrame& composed) const {
  if (!backend) return;
  if (composed.lent) {
    backend->ShowLent(composed.lent, composed.region);
  } else if (composed.intoBackend) {
    backend->ShowComposed(composed.region);
  } else {
    // Reads frame_ itself, so no other Compose may come between.
    backend->Present(composed.region, frame_);
  }
}

}  // namespace platform::ddraw
