/*
 * Checks the GDI layer on memory, screen and surface contexts by setting pixels, copying or
 * blending them, and then reading them back through GetPixel or straight from the bytes. Two
 * helpers carry most tests: one owns a context with a bitmap selected, the other owns plain memory
 * that a context is made to draw into. Handles follow an order throughout: a bitmap is taken out
 * of its context before it is deleted, and memory given to a context must outlive it. Refused
 * calls are checked by their return values.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/system_params.h"
#include "platform/virtual/virtual_desktop.h"

namespace {

using platform::gdi::PixelLayout;
using platform::gdi::PixelMemory;

// A memory context with a fresh bitmap selected; everything is released at the end.
struct BitmapDC {
  BitmapDC(int width, int height) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(dc, width, height);
    // The bitmap selected before is kept because the destructor has to put it back.
    previous = SelectObject(dc, bitmap);
  }
  ~BitmapDC() {
    // The order matters: DeleteObject refuses a bitmap that is still selected, so the old one is
    // selected first.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previous;
};

// Caller-owned surface memory with a padded pitch, filled with a marker byte.
struct SurfaceMemory {
  SurfaceMemory(int width, int height, PixelLayout layout, int bytesPerPixel)
      : bytes(static_cast<std::size_t>((width * bytesPerPixel + 8) * height), 0xAB) {
    // Each row ends in 8 spare bytes: 3 pixels of 2 bytes give a pitch of 14. The description
    // points into the vector of this object, so a copy of the struct would still describe the
    // original's bytes.
    memory = PixelMemory{bytes.data(), width, height, width * bytesPerPixel + 8, layout};
  }
  // Does not check its range: x equal to the width gives the first padding byte of the row, which
  // one test uses on purpose.
  std::uint8_t* At(int x, int y, int bytesPerPixel) { return bytes.data() + y * memory.pitch + x * bytesPerPixel; }
  std::vector<std::uint8_t> bytes;
  PixelMemory memory;
};

TEST(MemoryDC, NewBitmapIsBlackAndKeepsWhatIsSet) {
  BitmapDC target(4, 3);
  ASSERT_NE(target.dc, nullptr);
  ASSERT_NE(target.bitmap, nullptr);
  ASSERT_NE(target.previous, nullptr) << "a new memory context holds a default bitmap";
  EXPECT_EQ(GetPixel(target.dc, 3, 2), RGB(0, 0, 0));
  EXPECT_EQ(SetPixel(target.dc, 1, 1, RGB(10, 20, 30)), RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(target.dc, 1, 1), RGB(10, 20, 30));

  PixelMemory memory;
  ASSERT_TRUE(platform::gdi::GetDCMemory(target.dc, memory));
  EXPECT_EQ(memory.layout, PixelLayout::Xrgb8888);
  EXPECT_EQ(memory.width, 4);
  EXPECT_EQ(memory.height, 3);
  // Pixel (1, 1): one pitch down and one pixel of 4 bytes to the right.
  const std::uint8_t* pixel = memory.bits + memory.pitch + 4;
  EXPECT_EQ(pixel[0], 30);  // B, G, R in memory: 0x00RRGGBB
  EXPECT_EQ(pixel[1], 20);
  EXPECT_EQ(pixel[2], 10);

  // Each point lies one step outside a different edge of the 4 x 3 bitmap.
  for (auto [x, y] : std::array<std::array<int, 2>, 4>{{{-1, 0}, {0, -1}, {4, 0}, {0, 3}}}) {
    EXPECT_EQ(GetPixel(target.dc, x, y), CLR_INVALID) << x << "," << y;
    EXPECT_EQ(SetPixel(target.dc, x, y, RGB(1, 2, 3)), CLR_INVALID) << x << "," << y;
  }
}

TEST(MemoryDC, LargeBitmapsStartBlackToo) {
  BitmapDC target(1024, 768);
  ASSERT_NE(target.bitmap, nullptr);
  PixelMemory memory;
  ASSERT_TRUE(platform::gdi::GetDCMemory(target.dc, memory));
  // The first, a middle and the last row are checked byte by byte, so the unused fourth byte of
  // each pixel must be 0 as well.
  for (int y : {0, 383, 767}) {
    for (int x = 0; x < 1024 * 4; ++x) ASSERT_EQ(memory.bits[y * memory.pitch + x], 0) << x << "," << y;
  }
  EXPECT_EQ(SetPixel(target.dc, 1023, 767, RGB(1, 2, 3)), RGB(1, 2, 3));
}

TEST(MemoryDC, SelectionRulesFollowWindows) {
  HDC first = CreateCompatibleDC(nullptr);
  HDC second = CreateCompatibleDC(first);
  HBITMAP bitmap = CreateCompatibleBitmap(first, 2, 2);
  HGDIOBJ defaultBitmap = SelectObject(first, bitmap);
  ASSERT_NE(defaultBitmap, nullptr);

  EXPECT_EQ(SelectObject(second, bitmap), nullptr) << "a bitmap lives in one context at a time";
  EXPECT_FALSE(DeleteObject(bitmap)) << "a selected bitmap cannot be deleted";
  EXPECT_EQ(SelectObject(first, defaultBitmap), bitmap);
  // The handle returned is the one that came out of the first context: both start with the same
  // default bitmap.
  EXPECT_EQ(SelectObject(second, bitmap), defaultBitmap);
  EXPECT_TRUE(DeleteDC(second)) << "deleting the context releases its bitmap";
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_FALSE(DeleteObject(bitmap)) << "a handle dies once";
  EXPECT_TRUE(DeleteDC(first));
  EXPECT_FALSE(DeleteDC(first));
  // From here on the handle is dead, and each call given it must answer with its failure value.
  EXPECT_EQ(GetPixel(first, 0, 0), CLR_INVALID);
  EXPECT_EQ(CreateCompatibleDC(first), nullptr) << "an unknown model context";
  EXPECT_EQ(CreateCompatibleBitmap(first, 2, 2), nullptr);
}

TEST(ScreenDC, IsAThirtyTwoBitModelOfTheDisplayMode) {
  // A 16-bit mode is set so that the 32-bit layout found below cannot have been taken from the
  // display.
  platform::desktop::SetDisplayMode({800, 600, 16, 60});
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  PixelMemory memory;
  EXPECT_FALSE(platform::gdi::GetDCMemory(screen, memory)) << "the screen context has no memory to draw into";
  EXPECT_EQ(GetPixel(screen, 0, 0), CLR_INVALID);

  HDC compatible = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 5, 4);
  ASSERT_NE(bitmap, nullptr);
  HGDIOBJ previous = SelectObject(compatible, bitmap);
  // The first release returns 1 and a repeated one 0. The bitmap made from the screen context
  // stays usable after it.
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
  ASSERT_TRUE(platform::gdi::GetDCMemory(compatible, memory));
  EXPECT_EQ(memory.layout, PixelLayout::Xrgb8888) << "memory contexts are 32-bit in every display mode";
  EXPECT_EQ(memory.width, 5);
  SelectObject(compatible, previous);
  DeleteObject(bitmap);
  DeleteDC(compatible);
  // The mode belongs to the whole process and would otherwise stay for later tests.
  platform::desktop::ResetDesktopState();
}

TEST(ScreenDC, WindowContextsAreNotProvided) {
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x1234)), nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 0) << "ReleaseDC is for screen contexts only";
  EXPECT_TRUE(DeleteDC(dc));
}

struct LayoutCase {
  PixelLayout layout;
  int bytesPerPixel;
  std::vector<std::uint8_t> storedBytes;  // of RGB(255, 128, 64) over a 0xAB-filled pixel
  // What the stored bits give when spread over 0 to 255 again: 16 of 31 becomes 132 (131.6
  // rounded), 8 of 31 becomes 66 (65.8), and 32 of 63 becomes 130 (129.5). Layouts with 8 bits a
  // channel return the colour unchanged.
  COLORREF readBack;
};

class SurfaceDC : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SurfaceDC, WritesTheColourBitsOfItsLayoutOnly) {
  const LayoutCase& c = GetParam();
  SurfaceMemory surface(3, 2, c.layout, c.bytesPerPixel);
  HDC dc = platform::gdi::CreateMemoryDC(surface.memory);
  ASSERT_NE(dc, nullptr);
  // SetPixel returns the colour as the layout could store it, not the one asked for.
  EXPECT_EQ(SetPixel(dc, 2, 1, RGB(255, 128, 64)), c.readBack);
  EXPECT_EQ(GetPixel(dc, 2, 1), c.readBack);
  const std::uint8_t* pixel = surface.At(2, 1, c.bytesPerPixel);
  EXPECT_EQ(std::vector<std::uint8_t>(pixel, pixel + c.bytesPerPixel), c.storedBytes);
  EXPECT_EQ(surface.At(3, 1, c.bytesPerPixel)[0], 0xAB) << "the pitch padding is not touched";
  EXPECT_EQ(SelectObject(dc, CreateCompatibleBitmap(dc, 1, 1)), nullptr) << "surface memory cannot be swapped";
  PixelMemory memory;
  ASSERT_TRUE(platform::gdi::GetDCMemory(dc, memory));
  // The context draws straight into the caller's memory and keeps no copy, which is why the bytes
  // can still be read after DeleteDC.
  EXPECT_EQ(memory.bits, surface.memory.bits);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(surface.At(2, 1, c.bytesPerPixel)[0], c.storedBytes[0]) << "DeleteDC leaves the memory alone";
}

// 255,128,64 as 5-5-5 is 31,16,8 = 0x7E08 (bit 15 of 0xABAB kept: 0xFE08); as 5-6-5 31,32,8 = 0xFC08.
INSTANTIATE_TEST_SUITE_P(
    EveryLayout, SurfaceDC,
    ::testing::Values(LayoutCase{PixelLayout::Xrgb8888, 4, {64, 128, 255, 0xAB}, RGB(255, 128, 64)},
                      LayoutCase{PixelLayout::Rgb888, 3, {64, 128, 255}, RGB(255, 128, 64)},
                      LayoutCase{PixelLayout::Rgb555, 2, {0x08, 0xFE}, RGB(255, 132, 66)},
                      LayoutCase{PixelLayout::Rgb565, 2, {0x08, 0xFC}, RGB(255, 130, 66)}));

TEST(SurfaceDC, RefusesMemoryThatCannotHoldItsRows) {
  std::vector<std::uint8_t> bytes(64);
  EXPECT_EQ(platform::gdi::CreateMemoryDC(PixelMemory{nullptr, 2, 2, 8, PixelLayout::Xrgb8888}), nullptr);
  EXPECT_EQ(platform::gdi::CreateMemoryDC(PixelMemory{bytes.data(), 0, 2, 8, PixelLayout::Xrgb8888}), nullptr);
  // Four pixels of 4 bytes need 16 bytes a row, but the pitch is 8. The two calls before it have a
  // pitch that fits and fail on the null pointer and on the zero width.
  EXPECT_EQ(platform::gdi::CreateMemoryDC(PixelMemory{bytes.data(), 4, 2, 8, PixelLayout::Xrgb8888}), nullptr);
}

TEST(BitBlt, ConvertsAndClipsToBothContexts) {
  BitmapDC source(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) SetPixel(source.dc, x, y, RGB(x * 60, y * 60, 200));
  SurfaceMemory surface(3, 3, PixelLayout::Rgb565, 2);
  HDC destination = platform::gdi::CreateMemoryDC(surface.memory);
  // The memory starts filled with the marker byte, so it is made black for the check of row 0.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) SetPixel(destination, x, y, RGB(0, 0, 0));

  // What a 5-6-5 pixel makes of a colour, for the expected values.
  SurfaceMemory reference(1, 1, PixelLayout::Rgb565, 2);
  HDC quantiser = platform::gdi::CreateMemoryDC(reference.memory);
  // Uses the return value of SetPixel to round a colour to 5-6-5, so the expected values need no
  // arithmetic of their own here.
  auto as565 = [&](COLORREF colour) { return SetPixel(quantiser, 0, 0, colour); };

  // Destination (-1, 1) clips the left column; the copy then runs off the bottom edge.
  EXPECT_TRUE(BitBlt(destination, -1, 1, 10, 10, source.dc, 0, 0, SRCCOPY));
  for (int x = 0; x < 3; ++x) EXPECT_EQ(GetPixel(destination, x, 0), RGB(0, 0, 0)) << "row 0 is outside the copy";
  for (int y = 1; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      // Column -1 takes source column 0, so column x takes x + 1; row 1 takes source row 0, so row
      // y takes y - 1. Pixel (2, 2) therefore shows source pixel (3, 1).
      EXPECT_EQ(GetPixel(destination, x, y), as565(RGB((x + 1) * 60, (y - 1) * 60, 200))) << x << "," << y;
    }
  }
  DeleteDC(quantiser);
  EXPECT_FALSE(BitBlt(destination, 0, 0, 1, 1, source.dc, 0, 0, 0x00EE0086)) << "only SRCCOPY";
  EXPECT_FALSE(BitBlt(destination, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
  // The source square covers -5 and -4 in both directions, wholly outside the bitmap.
  EXPECT_TRUE(BitBlt(destination, 0, 0, 2, 2, source.dc, -5, -5, SRCCOPY)) << "nothing to copy is no failure";
  DeleteDC(destination);
}

TEST(BitBlt, CopiesOverlappingRectanglesWithinOneContext) {
  BitmapDC target(5, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) SetPixel(target.dc, x, y, RGB(x, y, 0));
  // Moved down and right, source and destination overlap: copying from the top left onwards would
  // read pixels already overwritten and smear pixel (0, 0) along the diagonal.
  ASSERT_TRUE(BitBlt(target.dc, 1, 1, 4, 4, target.dc, 0, 0, SRCCOPY));
  for (int y = 1; y < 5; ++y)
    for (int x = 1; x < 5; ++x) EXPECT_EQ(GetPixel(target.dc, x, y), RGB(x - 1, y - 1, 0)) << x << "," << y;
  // The same overlap in the other direction, which a copy running only backwards would spoil. It
  // brings the first 4 x 4 pixels back to their old values.
  ASSERT_TRUE(BitBlt(target.dc, 0, 0, 4, 4, target.dc, 1, 1, SRCCOPY));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(target.dc, x, y), RGB(x, y, 0)) << x << "," << y;
}

TEST(BitBlt, ThirtyTwoBitCopyKeepsTheDestinationsFourthByte) {
  BitmapDC source(1, 1);
  SetPixel(source.dc, 0, 0, RGB(1, 2, 3));
  // The marker byte fills the fourth byte too, so the test can tell whether the copy left it
  // alone.
  SurfaceMemory surface(1, 1, PixelLayout::Xrgb8888, 4);
  HDC destination = platform::gdi::CreateMemoryDC(surface.memory);
  ASSERT_TRUE(BitBlt(destination, 0, 0, 1, 1, source.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(std::vector<std::uint8_t>(surface.bytes.begin(), surface.bytes.begin() + 4),
            (std::vector<std::uint8_t>{3, 2, 1, 0xAB}));
  DeleteDC(destination);
}

TEST(DrawBgraPixels, CopiesOrBlendsClippedPixels) {
  // Two pixels: opaque red and half-transparent blue.
  const std::uint8_t bgra[] = {0, 0, 255, 255, 255, 0, 0, 128};
  // Two pixels wide, one high, 8 bytes a row.
  const platform::gdi::BgraPixels pixels{bgra, 2, 1, 8};
  for (PixelLayout layout : {PixelLayout::Xrgb8888, PixelLayout::Rgb888}) {
    SurfaceMemory surface(2, 1, layout, layout == PixelLayout::Rgb888 ? 3 : 4);
    HDC dc = platform::gdi::CreateMemoryDC(surface.memory);
    SetPixel(dc, 0, 0, RGB(0, 200, 0));
    SetPixel(dc, 1, 0, RGB(0, 200, 0));
    ASSERT_TRUE(platform::gdi::DrawBgraPixels(dc, 0, 0, pixels, platform::gdi::AlphaMode::Blend));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    // The colour is not multiplied by its alpha beforehand: the blue of 255 is scaled by 128 / 255
    // during the blend.
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 100, 128)) << "200 * 127 / 255 and 255 * 128 / 255, rounded";
    ASSERT_TRUE(platform::gdi::DrawBgraPixels(dc, 1, 0, pixels, platform::gdi::AlphaMode::Ignore));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 0, 0)) << "only the first pixel lies inside";
    // A place wholly outside the surface counts as success, as it does for BitBlt.
    EXPECT_TRUE(platform::gdi::DrawBgraPixels(dc, -7, 3, pixels, platform::gdi::AlphaMode::Ignore));
    DeleteDC(dc);
  }
  HDC screen = GetDC(nullptr);
  // The screen context has no memory to draw into, so this fails where a clipped drawing would
  // not.
  EXPECT_FALSE(platform::gdi::DrawBgraPixels(screen, 0, 0, pixels, platform::gdi::AlphaMode::Ignore));
  ReleaseDC(nullptr, screen);
}

}  // namespace
