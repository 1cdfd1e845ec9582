#include "display/picture_placement.h"

#include <cstdint>

namespace {

// (whole - part) / 2 in floating point, truncated toward zero.
LONG Half(std::uint64_t whole, std::uint64_t part) {
  return static_cast<LONG>(static_cast<double>(static_cast<std::int64_t>(whole) - static_cast<std::int64_t>(part)) / 2);
}

// A fitted side never reaches 0: a very thin picture keeps one pixel across.
std::uint64_t AtLeastOnePixel(std::uint64_t side) { return side == 0 ? 1 : side; }

}  // namespace

PicturePlacement FitPicture(unsigned long w, unsigned long h, int surfaceWidth, int surfaceHeight) {
  // 64-bit products: the same quotients as 32-bit ones wherever those do not overflow.
  const std::uint64_t W = static_cast<std::uint64_t>(surfaceWidth > 0 ? surfaceWidth : 0);
  const std::uint64_t H = static_cast<std::uint64_t>(surfaceHeight > 0 ? surfaceHeight : 0);
  const double pictureAspect = static_cast<double>(w) / static_cast<double>(h);
  const double surfaceAspect = static_cast<double>(surfaceWidth) / static_cast<double>(surfaceHeight);
  PicturePlacement keep{static_cast<LONG>((surfaceWidth - static_cast<long>(w)) / 2),
                        static_cast<LONG>((surfaceHeight - static_cast<long>(h)) / 2), static_cast<LONG>(w),
                        static_cast<LONG>(h)};
  if (pictureAspect > surfaceAspect) {
    if (w <= W) return keep;
    const std::uint64_t fittedHeight = AtLeastOnePixel(W * h / w);
    return PicturePlacement{0, Half(H, fittedHeight), static_cast<LONG>(W), static_cast<LONG>(fittedHeight)};
  }
  if (h <= H) return keep;
  const std::uint64_t fittedWidth = AtLeastOnePixel(w * H / h);
  return PicturePlacement{Half(W, fittedWidth), 0, static_cast<LONG>(fittedWidth), static_cast<LONG>(H)};
}
