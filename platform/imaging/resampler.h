// Resampling of 8-bit B, G, R, A pictures: separable, bilinear when enlarging, an area average
// (each target pixel the mean of the source area it covers) when reducing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/imaging/row_sink.h"

namespace platform::imaging {

struct BgraView {
  const std::uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  long pitch = 0;
};

// The part of the resampled picture to compute, in its own coordinates.
struct ResampleWindow {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Computes the window of `source` resampled to targetWidth x targetHeight into `out`
// (window.width * 4 bytes per row, rows outPitch apart). The window must lie inside the target;
// only the window costs time and memory, whatever the target's size.
void ResampleBgra(const BgraView& source, int targetWidth, int targetHeight, const ResampleWindow& window,
                  std::uint8_t* out, long outPitch);

struct ResamplePlan;

// The same for a picture that arrives row by row from a decoder: each target row is computed
// as soon as the source rows it needs have arrived, and only those few rows are kept.
class ResamplingSink final : public RowSink {
 public:
  ResamplingSink(int targetWidth, int targetHeight, const ResampleWindow& window, std::uint8_t* out, long outPitch);
  ~ResamplingSink() override;

  bool Begin(int width, int height, bool mayHaveAlpha) override;
  std::uint8_t* NextRow() override;
  void RowDone() override;

  // Every row of the window has been written.
  bool Complete() const;
  bool MayHaveAlpha() const { return mayHaveAlpha_; }

 private:
  int targetWidth_, targetHeight_;
  ResampleWindow window_;
  std::uint8_t* out_;
  long outPitch_;
  std::unique_ptr<ResamplePlan> plan_;
  std::vector<std::uint8_t> ring_;  // the last source rows, row y in slot y % ringRows_
  int ringRows_ = 0;
  int sourceWidth_ = 0, sourceHeight_ = 0;
  int rowsDone_ = 0;
  int nextTarget_ = 0;
  bool mayHaveAlpha_ = false;
};

}  // namespace platform::imaging
