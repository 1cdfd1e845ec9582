// The virtual desktop's display: the presenter's frames land in memory, where tests read them.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/desktop/desktop_types.h"

namespace platform::virtual_desktop {

struct PresentStats {
  std::uint64_t presentations = 0;  // calls of Present
  std::uint64_t pixels = 0;         // pixels sent, summed over every rectangle
  std::vector<RECT> lastRegion;     // the rectangles of the latest presentation
};

class VirtualScreen final : public desktop::FramePresenter {
 public:
  void Present(const std::vector<RECT>& region, const desktop::XrgbImage& screen) override;
  // The presenter composes straight into the screen's frame.
  bool ComposeInto(int width, int height, const std::function<void(const desktop::FrameTarget&)>& compose) override;
  void ShowComposed(const std::vector<RECT>& region) override;
  desktop::XrgbImage Frame() const;  // the screen as last presented
  PresentStats Stats() const;
  void ResetStats();

 private:
  void Count(const std::vector<RECT>& region);  // under lock_

  mutable std::mutex lock_;
  desktop::XrgbImage frame_;  // guarded by lock_
  PresentStats stats_;        // guarded by lock_
};

// The screen of the process's virtual desktop (null when another desktop runs).
std::shared_ptr<VirtualScreen> TheVirtualScreen();

}  // namespace platform::virtual_desktop
