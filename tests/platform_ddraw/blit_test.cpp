/*
 * Checks copying, filling, stretching and locking on offscreen DirectDraw surfaces. The tests
 * paint surfaces with known values through the fixture, run one operation, then read pixels back
 * and compare them with values worked out by hand or by formula. Refused calls are checked by
 * their exact error code, and in places by showing that the destination kept its old pixels. Pixel
 * values are given in the surface's own format throughout.
 */
#include <vector>

#include "tests/platform_ddraw/ddraw_fixture.h"

namespace ddtest {
namespace {

class BlitTest : public DirectDrawFixture {};

// Distinct in every pixel and small enough for 16-bit formats.
DWORD Pattern(int x, int y) { return static_cast<DWORD>(64 * (y + 1) + x + 1); }

struct OverlapCase {
  const char* name;
  int dx;
  int dy;
};

// Copies between overlapping rectangles of one surface give the result of reading the whole
// source first, whichever way the destination lies.
TEST_F(BlitTest, OverlappingCopyWithinOneSurfaceReadsTheWholeSourceFirst) {
  // The offsets keep the moved 8 x 6 rectangle inside the 16 x 12 surface: 3 to the right ends at
  // x = 15, and 3 down ends at y = 12.
  const OverlapCase cases[] = {{"right", 3, 0}, {"left", -3, 0}, {"down", 0, 3}, {"up", 0, -3}, {"down-right", 2, 2}};
  for (SurfaceFormat format : {SurfaceFormat::Xrgb8888, SurfaceFormat::Rgb888, SurfaceFormat::Rgb565}) {
    for (const OverlapCase& c : cases) {
      SCOPED_TRACE(c.name);
      Surface surface = Offscreen(16, 12, format);
      Paint(surface.get(), Pattern);
      RECT source{4, 3, 12, 9};
      ASSERT_EQ(surface->BltFast(4 + c.dx, 3 + c.dy, surface.get(), &source, DDBLTFAST_WAIT), DD_OK);
      for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) {
          int sx = x - c.dx, sy = y - c.dy;
          bool copied = x >= 4 + c.dx && x < 12 + c.dx && y >= 3 + c.dy && y < 9 + c.dy;
          // A copied pixel must hold the pattern of the place it came from. Moving right by 3,
          // (10, 3) must get Pattern(7, 3) = 264; a plain left-to-right copy would already have
          // overwritten (7, 3) with Pattern(4, 3) = 261 and would spread that instead.
          DWORD expected = copied ? Pattern(sx, sy) : Pattern(x, y);
          ASSERT_EQ(PixelAt(surface.get(), x, y), expected) << "at " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(BlitTest, BltFastRefusesRectanglesOutsideEitherSurface) {
  Surface source = Offscreen(10, 8, SurfaceFormat::Xrgb8888);
  Surface dest = Offscreen(12, 10, SurfaceFormat::Xrgb8888);
  PaintAll(source.get(), 0x00ABCDEF);
  PaintAll(dest.get(), 0x00111111);
  struct Case {
    const char* name;
    DWORD x, y;
    RECT rect;
  };
  // The source is 10 x 8 and the destination 12 x 10, so each row breaks one limit. For "dest past
  // right", 9 + 4 = 13 exceeds 12; for "source past bottom", 9 exceeds 8.
  const Case refused[] = {
      {"empty width", 0, 0, {3, 0, 3, 4}},        {"empty height", 0, 0, {0, 5, 4, 5}},
      {"inverted", 0, 0, {6, 2, 2, 6}},           {"source left of 0", 0, 0, {-1, 0, 4, 4}},
      {"source past right", 0, 0, {5, 0, 11, 4}}, {"source past bottom", 0, 0, {0, 4, 4, 9}},
      {"dest past right", 9, 0, {0, 0, 4, 4}},    {"dest past bottom", 0, 7, {0, 0, 4, 4}},
      {"dest far away", 100000, 0, {0, 0, 1, 1}},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    // BltFast takes a pointer to a non-const RECT, so the const table row is copied first.
    RECT rect = c.rect;
    EXPECT_EQ(dest->BltFast(c.x, c.y, source.get(), &rect, DDBLTFAST_WAIT), DDERR_INVALIDRECT);
  }
  // A refused copy must not write even the part that would have fitted, so every destination pixel
  // is checked.
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 12; ++x) ASSERT_EQ(PixelAt(dest.get(), x, y), 0x00111111u) << "a refused copy wrote";
  }
  // Right and bottom edges are exclusive: 2 + 10 = 12 and 2 + 8 = 10 equal the destination's size,
  // and the last pixel written is (11, 9).
  RECT exact{0, 0, 10, 8};
  EXPECT_EQ(dest->BltFast(2, 2, source.get(), &exact, DDBLTFAST_WAIT), DD_OK) << "touching both edges is inside";
  EXPECT_EQ(PixelAt(dest.get(), 11, 9), 0x00ABCDEFu);
  EXPECT_EQ(PixelAt(dest.get(), 1, 1), 0x00111111u);
}

TEST_F(BlitTest, CopiesNeedTheSameMemoryLayout) {
  Surface argb = Offscreen(4, 4, SurfaceFormat::Argb8888);
  Surface xrgb = Offscreen(4, 4, SurfaceFormat::Xrgb8888);
  Surface bgr565 = Offscreen(4, 4, SurfaceFormat::Bgr565);
  PaintAll(argb.get(), 0x12345678);
  // The copy moves raw bytes, so the top byte 0x12 arrives in a format that has no alpha.
  EXPECT_EQ(xrgb->BltFast(0, 0, argb.get(), nullptr, DDBLTFAST_WAIT), DD_OK) << "alpha or not, same bytes";
  EXPECT_EQ(PixelAt(xrgb.get(), 3, 3), 0x12345678u);
  // BltFast does not convert between formats, so 32-bit pixels are refused by a 16-bit surface.
  EXPECT_EQ(bgr565->BltFast(0, 0, argb.get(), nullptr, DDBLTFAST_WAIT), DDERR_INVALIDPIXELFORMAT);
  EXPECT_EQ(bgr565->BltFast(0, 0, nullptr, nullptr, DDBLTFAST_WAIT), DDERR_INVALIDPARAMS);
}

TEST_F(BlitTest, ColourFillWritesThePixelValueOfTheFormat) {
  Surface wide = Offscreen(5, 3, SurfaceFormat::Rgb888);
  ASSERT_EQ(Fill(wide.get(), 0x00FF8040), DD_OK);
  EXPECT_EQ(PixelAt(wide.get(), 4, 2), 0x00FF8040u);
  Surface small = Offscreen(6, 6, SurfaceFormat::Rgb565);
  ASSERT_EQ(Fill(small.get(), 0x0000), DD_OK);
  // The rectangle covers x 1 to 2 and y 2 to 3. The checks take its first and last pixels, then
  // one just past its right edge and one just past its bottom.
  RECT part{1, 2, 3, 4};
  ASSERT_EQ(Fill(small.get(), 0xF800, &part), DD_OK);
  EXPECT_EQ(PixelAt(small.get(), 1, 2), 0xF800u);
  EXPECT_EQ(PixelAt(small.get(), 2, 3), 0xF800u);
  EXPECT_EQ(PixelAt(small.get(), 3, 3), 0u);
  EXPECT_EQ(PixelAt(small.get(), 1, 4), 0u);
  Surface yuv = Offscreen(4, 4, SurfaceFormat::Yuy2);
  EXPECT_EQ(Fill(yuv.get(), 0), DDERR_UNSUPPORTED) << "YUV surfaces are filled by the processor";
}

TEST_F(BlitTest, StretchingBltUsesTheNearestSourcePixel) {
  Surface source = Offscreen(2, 2, SurfaceFormat::Xrgb8888);
  Paint(source.get(), [](int x, int y) { return static_cast<DWORD>(10 * y + x + 1); });
  Surface dest = Offscreen(6, 6, SurfaceFormat::Xrgb8888);
  PaintAll(dest.get(), 0);
  RECT to{1, 1, 5, 5};
  ASSERT_EQ(dest->Blt(&to, source.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      bool inside = x >= 1 && x < 5 && y >= 1 && y < 5;
      // The 2 x 2 source is doubled into a 4 x 4 area that begins at (1, 1). Destination (3, 1)
      // maps to source (1, 0), whose value is 2. The + 1 keeps source values apart from the
      // background 0.
      DWORD expected = inside ? static_cast<DWORD>(10 * ((y - 1) / 2) + (x - 1) / 2 + 1) : 0;
      ASSERT_EQ(PixelAt(dest.get(), x, y), expected) << x << "," << y;
    }
  }
  // Shrinking within one surface reads the source before writing.
  Paint(dest.get(), [](int x, int y) { return static_cast<DWORD>(10 * y + x); });
  // Halving takes the source pixel under the centre of each destination pixel: (0 + 0.5) * 2 = 1
  // gives source (1, 1) = 11, and (2 + 0.5) * 2 = 5 gives source (5, 5) = 55.
  RECT whole{0, 0, 6, 6}, corner{0, 0, 3, 3};
  ASSERT_EQ(dest->Blt(&corner, dest.get(), &whole, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(PixelAt(dest.get(), 0, 0), 11u);
  EXPECT_EQ(PixelAt(dest.get(), 2, 2), 55u);
}

TEST_F(BlitTest, BltOutsideTheSurfaceIsRefusedUnlessAClipperCutsIt) {
  Surface source = Offscreen(4, 4, SurfaceFormat::Xrgb8888);
  PaintAll(source.get(), 7);
  Surface dest = Offscreen(6, 6, SurfaceFormat::Xrgb8888);
  PaintAll(dest.get(), 0);
  RECT leaving{4, 4, 8, 8};
  EXPECT_EQ(dest->Blt(&leaving, source.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
  Ref<IDirectDrawClipper> clipper;
  ASSERT_EQ(directDraw_->CreateClipper(0, clipper.out(), nullptr), DD_OK);
  // The clipper is attached with no window. The same call then succeeds and draws the part inside
  // the surface, so (5, 5) is written while (3, 3), outside the rectangle, stays 0.
  ASSERT_EQ(clipper->SetHWnd(0, nullptr), DD_OK);
  ASSERT_EQ(dest->SetClipper(clipper.get()), DD_OK);
  EXPECT_EQ(dest->Blt(&leaving, source.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(PixelAt(dest.get(), 5, 5), 7u);
  EXPECT_EQ(PixelAt(dest.get(), 3, 3), 0u);
}

TEST_F(BlitTest, LockGivesThePitchAndTheRectanglesFirstByte) {
  Surface surface = Offscreen(7, 5, SurfaceFormat::Rgb888);
  Paint(surface.get(), [](int x, int y) { return static_cast<DWORD>(x + 16 * y); });
  DDSURFACEDESC2 desc = EmptyDesc();
  RECT part{2, 3, 5, 5};
  ASSERT_EQ(surface->Lock(&part, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  // Rows are padded to a multiple of 4 bytes: 7 pixels of 3 bytes need 21, so the pitch must be
  // larger than the pixel data.
  EXPECT_EQ(desc.lPitch % 4, 0);
  EXPECT_GE(desc.lPitch, 21);
  // The pointer addresses pixel (2, 3), not the surface's start. Its lowest byte comes first in
  // memory and holds 2 + 48 = 50.
  EXPECT_EQ(static_cast<std::uint8_t*>(desc.lpSurface)[0], 2 + 16 * 3);
  DDSURFACEDESC2 second = EmptyDesc();
  // While one lock is held, a second lock is refused, and so is using the surface as the source of
  // a copy.
  EXPECT_EQ(surface->Lock(nullptr, &second, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  Surface other = Offscreen(7, 5, SurfaceFormat::Rgb888);
  EXPECT_EQ(other->BltFast(0, 0, surface.get(), nullptr, DDBLTFAST_WAIT), DDERR_SURFACEBUSY);
  EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
  EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);
  RECT outside{5, 0, 8, 1};
  EXPECT_EQ(surface->Lock(&outside, &desc, DDLOCK_WAIT, nullptr), DDERR_INVALIDRECT);
}

}  // namespace
}  // namespace ddtest
