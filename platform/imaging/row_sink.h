// Decoders that can deliver a picture row by row hand the rows to a sink: a whole picture in
// memory, or a resampler that never holds more than the few rows it is working on.
#pragma once

#include <cstdint>

#include "platform/imaging/decoded_image.h"

namespace platform::imaging {

class RowSink {
 public:
  virtual ~RowSink() = default;
  // The picture's size, before the first row; false refuses it and decoding stops.
  virtual bool Begin(int width, int height, bool mayHaveAlpha) = 0;
  // Where the next row goes: width * 4 bytes of B, G, R, A.
  virtual std::uint8_t* NextRow() = 0;
  // The row given by NextRow is complete.
  virtual void RowDone() = 0;
  // After Begin: the whole picture's rows (width * 4 bytes each, no padding) when the sink
  // keeps them all in one block, so that a decoder that needs the whole picture at once can
  // decode into it and then report every row done; else null.
  virtual std::uint8_t* WholePicture() { return nullptr; }
};

// Collects the rows into a whole picture.
class ImageSink final : public RowSink {
 public:
  bool Begin(int width, int height, bool mayHaveAlpha) override;
  std::uint8_t* NextRow() override;
  void RowDone() override { ++rowsDone_; }
  std::uint8_t* WholePicture() override { return image_.bgra.data(); }

  // The picture, once every row arrived (hasAlpha set from the pixels).
  bool Finish(DecodedImage& out);

 private:
  DecodedImage image_;
  bool mayHaveAlpha_ = false;
  int rowsDone_ = 0;
};

// True when some pixel of the B, G, R, A bytes is not fully opaque.
bool AnyTranslucentPixel(const std::uint8_t* bgra, std::size_t bytes);

}  // namespace platform::imaging
