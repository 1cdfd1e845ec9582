/*
 * Gathers a decoder's rows into one contiguous picture. Begin sizes the buffer, NextRow points
 * into it at the row numbered by the count of finished rows, and Finish hands the picture over
 * only when that count equals the height.
 */
#include "platform/imaging/row_sink.h"

#include <new>

#include "platform/imaging/decode_budget.h"

namespace platform::imaging {

bool ImageSink::Begin(int width, int height, bool mayHaveAlpha) {
  if (width <= 0 || height <= 0) return false;
  if (!CurrentDecodeBudget().Reserve(static_cast<std::uint64_t>(width) * height * 4)) return false;
  try {
    image_.bgra.resize(static_cast<std::size_t>(width) * height * 4);
  } catch (const std::bad_alloc&) {
    return false;
  }
  image_.width = width;
  image_.height = height;
  mayHaveAlpha_ = mayHaveAlpha;
  rowsDone_ = 0;
  return true;
}

std::uint8_t* ImageSink::NextRow() {
  // Once all rows are done, the last row is handed out again, so a surplus row cannot run past the
  // buffer; it is still counted, which makes Finish fail.
  const int row = rowsDone_ < image_.height ? rowsDone_ : image_.height - 1;
  return image_.bgra.data() + static_cast<std::size_t>(row) * image_.width * 4;
}

bool ImageSink::Finish(DecodedImage& out) {
  if (image_.width <= 0 || rowsDone_ != image_.height) return false;
  image_.hasAlpha = mayHaveAlpha_ && AnyTranslucentPixel(image_.bgra.data(), image_.bgra.size());
  out = std::move(image_);
  image_ = DecodedImage{};
  return true;
}

bool AnyTranslucentPixel(const std::uint8_t* bgra, std::size_t bytes) {
  for (std::size_t i = 3; i < bytes; i += 4) {
    if (bgra[i] != 255) return true;
  }
  return false;
}

}  // namespace platform::imaging
