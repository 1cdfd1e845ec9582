#include "engine/picture_sizing.h"

#include <algorithm>
#include <cstdint>

namespace engine {
namespace {

constexpr DWORD kLastRgbFormat = 9;
constexpr DWORD kYuvWidthQuantum = 4;
constexpr DWORD kSmallestSide = 1;  // a side of 0 makes no surface, and the show would retry for ever

DWORD AtLeastOnePixel(DWORD side) { return side < kSmallestSide ? kSmallestSide : side; }

// "Fit Image": a picture larger than the screen keeps its proportions and shrinks to the
// screen's width or height, whichever limits it; a very thin picture keeps at least one pixel
// across.
void ShrinkToScreen(const SizingInput& in, SizedPicture& out) {
  const DWORD w = out.width;
  const DWORD h = out.height;
  const DWORD W = in.screenWidth;
  const DWORD H = in.screenHeight;
  if (w == W && h == H) return;
  const double pictureRatio = static_cast<double>(w) / static_cast<double>(h);
  const double screenRatio = static_cast<double>(W) / static_cast<double>(H);
  if (pictureRatio > screenRatio && w > W) {
    out.height = AtLeastOnePixel(W * h / w);
    out.width = W;
    out.shrunk = true;
  } else if (pictureRatio <= screenRatio && h > H) {
    out.width = AtLeastOnePixel(H * w / h);
    out.height = H;
    out.shrunk = true;
  }
}

// "Stretch": a picture smaller than the overlay in both directions takes the overlay's size.
void StretchToOverlay(const SizingInput& in, SizedPicture& out) {
  if (out.width < in.overlayWidth && out.height < in.overlayHeight) {
    out.width = in.overlayWidth;
    out.height = in.overlayHeight;
  }
}

// "Fill": the screen's size; the picture scaled to cover it, keeping its proportions, is
// centred on it. A picture relatively wider than the screen gets the screen's height and
// W' = w x H / h (at least W), the (W' - W) / 2 columns of each side cut; a relatively taller
// one the screen's width and H' = h x W / w, cut at the top and bottom alike.
void CoverScreen(const SizingInput& in, SizedPicture& out) {
  const std::uint64_t w = in.pictureWidth, h = in.pictureHeight;
  const std::uint64_t W = in.screenWidth, H = in.screenHeight;
  std::uint64_t coverWidth = W, coverHeight = H;
  if (w * H > W * h) {
    coverWidth = std::max(W, w * H / h);
  } else {
    coverHeight = std::max(H, h * W / w);
  }
  const auto left = static_cast<LONG>((coverWidth - W) / 2);
  const auto top = static_cast<LONG>((coverHeight - H) / 2);
  out.width = in.screenWidth;
  out.height = in.screenHeight;
  out.covers = true;
  out.cover = RECT{-left, -top, static_cast<LONG>(coverWidth) - left, static_cast<LONG>(coverHeight) - top};
}

// YUV pixels come in pairs written four bytes at a time: at least 4 wide, a multiple of 4.
void AlignForYuv(SizedPicture& out) {
  if (out.width < kYuvWidthQuantum) out.width = kYuvWidthQuantum;
  out.width -= out.width % kYuvWidthQuantum;
}

}  // namespace

SizedPicture SizePicture(const SizingInput& in) {
  SizedPicture out{in.pictureWidth, in.pictureHeight, false, 0, 0};
  // A filled picture covers the screen whatever "Fit" says.
  if (in.position == kPositionFill && in.pictureWidth > 0 && in.pictureHeight > 0 && in.screenWidth > 0 &&
      in.screenHeight > 0) {
    CoverScreen(in, out);
  } else if (in.fit == kFitImage) {
    ShrinkToScreen(in, out);
  }
  if (in.position == kPositionStretch) StretchToOverlay(in, out);
  out.resampleWidth = out.covers ? in.pictureWidth : out.width;
  out.resampleHeight = out.covers ? in.pictureHeight : out.height;
  if (in.formatIndex > kLastRgbFormat) AlignForYuv(out);
  return out;
}

int ChooseShowMode(DWORD width, DWORD height, DWORD screenWidth, DWORD screenHeight, bool shrunk) {
  if (width > screenWidth && height > screenHeight) return kModeLarger;
  if (width > screenWidth) return kModeWider;
  if (height > screenHeight) return kModeTaller;
  return shrunk ? kModeShrunk : kModeFits;
}

}  // namespace engine
