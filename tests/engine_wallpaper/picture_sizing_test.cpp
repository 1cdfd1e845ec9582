// Sizing of a decoded picture by "Fit" and "Position", and the show mode it leads to.
#include "engine/picture_sizing.h"

#include <gtest/gtest.h>

namespace {

using engine::ChooseShowMode;
using engine::SizePicture;
using engine::SizingInput;

constexpr DWORD kRgb32 = 1;
constexpr DWORD kYuy2 = 11;

struct SizingCase {
  const char* name;
  DWORD w, h;
  int fit;
  int position;
  DWORD format;
  DWORD expectW, expectH;
  bool expectShrunk;
  int expectMode;
};

TEST(PictureSizing, ModesOnA1024By768Screen) {
  const SizingCase cases[] = {
      {"large picture shrinks to the screen", 1600, 1200, 1, 1, kRgb32, 1024, 768, true, 5},
      {"large picture at full size", 1600, 1200, 0, 1, kRgb32, 1600, 1200, false, 4},
      {"wide picture shrinks by its width", 2000, 500, 1, 1, kRgb32, 1024, 256, true, 5},
      {"wide picture at full size", 2000, 500, 0, 1, kRgb32, 2000, 500, false, 3},
      {"tall picture shrinks by its height", 500, 2000, 1, 1, kRgb32, 192, 768, true, 5},
      {"small picture stretched", 300, 200, 1, 3, kRgb32, 1024, 768, false, 1},
      {"tall picture not stretched", 300, 900, 0, 3, kRgb32, 300, 900, false, 2},
      {"picture as wide as the screen not stretched", 1024, 200, 0, 3, kRgb32, 1024, 200, false, 1},
      {"exact screen size never shrinks", 1024, 768, 1, 1, kRgb32, 1024, 768, false, 1},
      {"small picture kept", 300, 200, 1, 0, kRgb32, 300, 200, false, 1},
      {"as wide but taller", 1024, 900, 0, 1, kRgb32, 1024, 900, false, 2},
      {"as tall but wider", 1100, 768, 0, 1, kRgb32, 1100, 768, false, 3},
      {"YUV width lowered to a multiple of 4", 1023, 700, 1, 1, kYuy2, 1020, 700, false, 1},
      {"YUV width raised to 4", 3, 10, 1, 1, kYuy2, 4, 10, false, 1},
      {"RGB width kept odd", 1023, 700, 1, 1, kRgb32, 1023, 700, false, 1},
  };
  for (const SizingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SizingInput in{c.w, c.h, 1024, 768, 1024, 768, c.format, c.fit, c.position};
    const engine::SizedPicture out = SizePicture(in);
    EXPECT_EQ(out.width, c.expectW);
    EXPECT_EQ(out.height, c.expectH);
    EXPECT_EQ(out.shrunk, c.expectShrunk);
    EXPECT_EQ(ChooseShowMode(out.width, out.height, 1024, 768, out.shrunk), c.expectMode);
  }
}

// "Fill" on 1024 x 768, worked out by hand: a relatively wider picture gets the screen's height
// and w x 768 / h columns, half the excess cut on each side; a relatively taller one the
// screen's width and h x 1024 / w rows. "Fit Image" does not shrink a filled picture.
TEST(PictureSizing, FillCoversTheScreen) {
  struct FillCase {
    const char* name;
    DWORD w, h;
    int fit;
    RECT cover;
  };
  const FillCase cases[] = {
      // 2000 x 768 / 500 = 3072 columns, (3072 - 1024) / 2 = 1024 cut on each side.
      {"wider and larger", 2000, 500, 0, RECT{-1024, 0, 2048, 768}},
      {"wider, Fit Image on", 2000, 500, 1, RECT{-1024, 0, 2048, 768}},
      // 900 x 1024 / 300 = 3072 rows, 1152 cut at the top and the bottom.
      {"taller", 300, 900, 0, RECT{0, -1152, 1024, 1920}},
      // Smaller and relatively wider: 300 x 768 / 200 = 1152 columns, 64 cut on each side.
      {"smaller", 300, 200, 0, RECT{-64, 0, 1088, 768}},
      {"the screen's shape", 512, 384, 0, RECT{0, 0, 1024, 768}},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::SizedPicture out = SizePicture({c.w, c.h, 1024, 768, 1024, 768, kRgb32, c.fit, engine::kPositionFill});
    EXPECT_EQ(out.width, 1024u);
    EXPECT_EQ(out.height, 768u);
    EXPECT_FALSE(out.shrunk);
    EXPECT_TRUE(out.covers);
    EXPECT_EQ(out.cover.left, c.cover.left);
    EXPECT_EQ(out.cover.top, c.cover.top);
    EXPECT_EQ(out.cover.right, c.cover.right);
    EXPECT_EQ(out.cover.bottom, c.cover.bottom);
    EXPECT_EQ(ChooseShowMode(out.width, out.height, 1024, 768, out.shrunk), engine::kModeFits);
  }
}

TEST(PictureSizing, ResampleSizeIsTheSizeBeforeYuvAlignment) {
  const engine::SizedPicture out = SizePicture({1023, 700, 1024, 768, 1024, 768, kYuy2, 1, 1});
  EXPECT_EQ(out.resampleWidth, 1023u);
  EXPECT_EQ(out.resampleHeight, 700u);
  const engine::SizedPicture stretched = SizePicture({300, 200, 1024, 768, 1024, 768, kRgb32, 0, 3});
  EXPECT_EQ(stretched.resampleWidth, 1024u);
  EXPECT_EQ(stretched.resampleHeight, 768u);
}

TEST(PictureSizing, ShrinkUsesUnsignedIntegerDivision) {
  // 1000 x 333 on 640 x 480: h = 640 * 333 / 1000 = 213.12, truncated.
  const engine::SizedPicture out = SizePicture({1000, 333, 640, 480, 640, 480, kRgb32, 1, 1});
  EXPECT_EQ(out.width, 640u);
  EXPECT_EQ(out.height, 213u);
  // Exactly the screen's proportions but larger: shrinks by height (ratio not greater).
  const engine::SizedPicture same = SizePicture({1280, 960, 640, 480, 640, 480, kRgb32, 1, 1});
  EXPECT_EQ(same.width, 640u);
  EXPECT_EQ(same.height, 480u);
  EXPECT_TRUE(same.shrunk);
}

// A very thin picture shrunk by "Fit Image" keeps at least one pixel across, so its surface can
// be made (a side of 0 would fail the surface, and the show would retry the same picture).
TEST(PictureSizing, FitImageNeverShrinksASideToZero) {
  const SizingCase cases[] = {
      {"thin wide picture", 5000, 3, 1, 1, kRgb32, 640, 1, true, 5},
      {"thin tall picture", 3, 5000, 1, 1, kRgb32, 1, 480, true, 5},
      {"thin tall picture on YUV", 3, 5000, 1, 1, kYuy2, 4, 480, true, 5},
      {"one pixel high, wider than the screen", 100000, 1, 1, 1, kRgb32, 640, 1, true, 5},
  };
  for (const SizingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::SizedPicture out = SizePicture({c.w, c.h, 640, 480, 640, 480, c.format, c.fit, c.position});
    EXPECT_EQ(out.width, c.expectW);
    EXPECT_EQ(out.height, c.expectH);
    EXPECT_EQ(out.shrunk, c.expectShrunk);
    EXPECT_EQ(ChooseShowMode(out.width, out.height, 640, 480, out.shrunk), c.expectMode);
  }
}

}  // namespace
