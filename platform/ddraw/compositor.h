// Builds what the user sees: the primary surface, and the overlay's shown buffer wherever a
// primary pixel holds the overlay's destination colour key.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ddraw/present_backend.h"

namespace platform::ddraw {

struct OverlayPlacement {
  SurfaceView surface;  // the buffer the overlay shows
  RECT source{};        // part of the overlay shown
  RECT dest{};          // where on the screen (stretched when the sizes differ)
  bool keyed = false;   // destination colour key in use
  DWORD keyLow = 0;
  DWORD keyHigh = 0;
  // The backend's memory that `surface` is, when the backend can show it as it stands.
  std::shared_ptr<desktop::LentScreen> lent;
};

// Keeps, for every screen row, the runs of columns where the overlay shows (the primary holds
// the key there). The desktop seldom changes while the overlay changes every frame, so a frame
// reads only the overlay where it shows and the primary where it does not, each converted once.
class Compositor {
 public:
  // Writes the area (inside the screen) of `out`, which has the primary's size.
  void Compose(const SurfaceView& primary, const OverlayPlacement* overlay, const RECT& area,
               const desktop::FrameTarget& out);
  void Compose(const SurfaceView& primary, const OverlayPlacement* overlay, const RECT& area, XrgbImage& out);
  // The primary's rows [top, bottom) were written: their runs are found again when next needed.
  void PrimaryRowsChanged(int top, int bottom);
  // True when the screen is the overlay's surface as it stands: unstretched over the whole
  // screen, in the 0x00RRGGBB layout, and shown on every pixel (the primary holds the key
  // everywhere, or no key is used).
  bool ScreenIsOverlay(const SurfaceView& primary, const OverlayPlacement& overlay);

 private:
  struct Run {
    int left;
    int right;
  };
  // What the runs were found for; any difference forgets them all.
  struct KeyedScreen {
    const std::uint8_t* primaryBits = nullptr;
    long pitch = 0;
    int height = 0;
    SurfaceFormat format = SurfaceFormat::Unknown;
    LONG destLeft = 0;
    LONG destRight = 0;
    bool keyed = false;
    DWORD keyLow = 0;
    DWORD keyHigh = 0;
    bool operator==(const KeyedScreen&) const = default;
  };

  void Follow(const SurfaceView& primary, const OverlayPlacement& overlay);
  const std::vector<Run>& RunsOfRow(const SurfaceView& primary, const OverlayPlacement& overlay, int y);
  void ComposeMixedRow(const SurfaceView& primary, const OverlayPlacement& overlay, int y, int left, int right,
                       std::uint32_t* outRow);
  void OverlayPart(const OverlayPlacement& overlay, int y, int left, int right, std::uint32_t* into);

  static constexpr int kLongRun = 64;  // pixels; shorter runs of a row are converted together

  KeyedScreen screen_;
  std::vector<std::vector<Run>> runs_;  // per screen row
  std::vector<std::uint8_t> rowKnown_;  // per screen row: runs_ is current
  std::vector<std::uint32_t> sourcePixels_;
  std::vector<Run> shortRuns_;              // of the row being composed
  std::vector<std::uint32_t> mixedPixels_;  // the overlay under them
};

}  // namespace platform::ddraw
