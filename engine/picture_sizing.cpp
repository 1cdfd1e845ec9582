#include "engine/picture_sizing.h"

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

// YUV pixels come in pairs written four bytes at a time: at least 4 wide, a multiple of 4.
void AlignForYuv(SizedPicture& out) {
  if (out.width < kYuvWidthQuantum) out.width = kYuvWidthQuantum;
  out.width -= out.width % kYuvWidthQuantum;
}

}  // namespace

SizedPicture SizePicture(const SizingInput& in) {
  SizedPicture out{in.pictureWidth, in.pictureHeight, false, 0, 0};
  if (in.fit == kFitImage) ShrinkToScreen(in, out);
  if (in.position == kPositionStretch) StretchToOverlay(in, out);
  out.resampleWidth = out.width;
  out.resampleHeight = out.height;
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
