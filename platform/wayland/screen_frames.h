// The Wayland desktop's presenter: it keeps the newest screen the display adapter composed and
// the rectangles changed since the event thread last looked, and wakes that thread. The event
// thread hands the changes to the outputs and copies from the screen into their buffers when
// each output's frame callback says the compositor wants a frame: frames in between are never
// sent, only the newest.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/ddraw/dirty_region.h"
#include "platform/desktop/desktop_types.h"

namespace platform::wayland {

class ScreenFrames final : public desktop::FramePresenter {
 public:
  // `wake` asks the event thread to look at the changes; called outside the lock.
  explicit ScreenFrames(std::function<void()> wake);

  // ---- The display adapter's presenter thread ----
  void Present(const std::vector<RECT>& region, const desktop::XrgbImage& screen) override;
  bool ComposeInto(int width, int height, const std::function<void(const desktop::FrameTarget&)>& compose) override;
  void ShowComposed(const std::vector<RECT>& region) override;

  // ---- The event thread ----
  // The rectangles changed since the last call (screen coordinates).
  std::vector<RECT> TakeChanges();
  // Copies `area` of the screen (screen coordinates) into `target`, whose first pixel is the
  // screen's point `targetOrigin`; what the screen does not cover gets the fill colour.
  void CopyOut(const RECT& area, std::uint32_t* target, std::size_t targetStride, POINT targetOrigin) const;

  // The colour of places no frame has drawn (0x00RRGGBB).
  void SetFill(std::uint32_t xrgb) { fill_.store(xrgb); }
  std::uint64_t FramesPresented() const { return presented_.load(); }

 private:
  void NoteChanges(const std::vector<RECT>& region, int width, int height);

  const std::function<void()> wake_;
  std::atomic<std::uint32_t> fill_{0};
  std::atomic<std::uint64_t> presented_{0};
  mutable std::mutex lock_;            // guards the two fields below
  desktop::XrgbImage screen_;
  ddraw::DirtyRegion changes_;
};

}  // namespace platform::wayland
