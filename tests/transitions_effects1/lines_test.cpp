// Lines, squares, the helix and the diagonals, read from the recorded writes to the overlay.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/crt/crt.h"
#include "tests/support/effect_screen.h"
#include "tests/support/pixel_checks.h"

namespace {

using namespace effects_test;
using Effect = bool (CWallpaper::*)();
using Pixel = std::optional<std::uint32_t>;

// RECT has no comparison operators; a tuple brings the ordering a multiset needs and the equality
// the checks use.
std::tuple<LONG, LONG, LONG, LONG> Key(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// A multiset ignores the drawing order but keeps duplicates, so a piece drawn twice does not pass
// for one drawn once.
std::multiset<std::tuple<LONG, LONG, LONG, LONG>> AreaSet(const std::vector<RECT>& areas) {
  std::multiset<std::tuple<LONG, LONG, LONG, LONG>> set;
  for (const RECT& r : areas) set.insert(Key(r));
  return set;
}

// ---- Random lines --------------------------------------------------------------------------

struct LineCase {
  const char* name;
  Effect effect;
  // True for lines one pixel wide over the full height, false for lines one pixel high over the
  // full width.
  bool columns;
};
// GoogleTest finds this overload by argument lookup and shows the name in failure messages instead
// of raw bytes.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

const LineCase kLines[] = {
    {"VerticalLine", &CWallpaper::VerticalLine, true},
    {"HorizontalLine", &CWallpaper::HorizontalLine, false},
};

class RandomLines : public testing::TestWithParam<LineCase> {};

// The lines come in random order, so the areas are compared as a multiset: a missing, repeated or
// stray line breaks the equality. The front is checked without the presentation step, so the lines
// alone must complete the picture.
TEST_P(RandomLines, EveryLineIsDrawnExactlyOnceStraightOntoTheOverlay) {
  const LineCase& c = GetParam();
  EffectScreen screen({41, 31, kXrgb32, 1, false});
  ASSERT_TRUE((screen.Wallpaper().*c.effect)());

  std::multiset<std::tuple<LONG, LONG, LONG, LONG>> expected;
  // Right and bottom edges are exclusive: column 0 is {0, 0, 1, 31} and row 0 is {0, 0, 41, 1}.
  for (LONG i = 0; i < (c.columns ? 41 : 31); ++i) {
    expected.insert(c.columns ? Key(RECT{i, 0, i + 1, 31}) : Key(RECT{0, i, 41, i + 1}));
  }
  EXPECT_EQ(AreaSet(screen.WrittenAreas()), expected);
  EXPECT_TRUE(screen.Flips().empty());
  EXPECT_TRUE(screen.Front() == screen.NewPicture());
}

INSTANTIATE_TEST_SUITE_P(ColumnsAndRows, RandomLines, testing::ValuesIn(kLines),
                         [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(RandomLines, OrderFollowsTheRuntimeGeneratorWithoutSeedingIt) {
  // k = rand() x remaining / 32768 picks the entry; the last entry moves into its hole.
  crt::srand(5);
  const int r1 = crt::rand();
  const int r2 = crt::rand();
  // A draw of 16384 gives 16384 x 41 / 32768 = 20.5, cut to column 20.
  const LONG first = static_cast<LONG>(r1 * 41LL / 32768);
  const LONG secondIndex = static_cast<LONG>(r2 * 40LL / 32768);
  // Once the first column is taken, entry 40 sits in its place, and the other entries below 40
  // still hold their own number. If both draws pick index 7, the columns are 7 and then 40.
  const LONG second = secondIndex == first ? 40 : secondIndex;

  EffectScreen screen({41, 31, kXrgb32, 1, false});
  // Seeded again after the screen is built, so that any draws made during setup cannot shift the
  // sequence. An effect that seeded the generator itself, or drew a number before its first line,
  // would not match the prediction.
  crt::srand(5);
  ASSERT_TRUE(screen.Wallpaper().VerticalLine());
  const std::vector<RECT> areas = screen.WrittenAreas();
  // Stops the test before the two accesses below could run past the end.
  ASSERT_GE(areas.size(), 2u);
  EXPECT_EQ(areas[0].left, first);
  EXPECT_EQ(areas[1].left, second);
}

// ---- Squares ---------------------------------------------------------------------------------

struct SquaresCase {
  int width;
  int height;
  std::vector<LONG> columnXs;  // x of each column of cells, the extra one held at W - 8
  // The y of each row of cells, with the extra one held at H - 8.
  std::vector<LONG> rowYs;
};
void PrintTo(const SquaresCase& c, std::ostream* out) { *out << c.width << " x " << c.height; }

class Squares : public testing::TestWithParam<SquaresCase> {};

TEST_P(Squares, EveryCellOnceWithTheExtraColumnAndRowHeldAgainstTheEdges) {
  const SquaresCase& c = GetParam();
  EffectScreen screen({c.width, c.height, kXrgb32, 1, false});
  ASSERT_TRUE(screen.Wallpaper().Squares());

  std::multiset<std::tuple<LONG, LONG, LONG, LONG>> expected;
  // Every row is crossed with every column. A column listed twice puts its cells into the multiset
  // twice, so they must be drawn twice as well.
  for (LONG y : c.rowYs) {
    for (LONG x : c.columnXs) expected.insert(Key(RECT{x, y, x + 8, y + 8}));
  }
  EXPECT_EQ(AreaSet(screen.WrittenAreas()), expected);
  EXPECT_TRUE(screen.Front() == screen.NewPicture());
}

// At width 41 the extra column starts at 41 - 8 = 33 and overlaps the one at 32 by 7 pixels. At
// width 40 it falls exactly on 32, which is why 32 is listed twice. The extra rows start at 31 - 8
// = 23 and 30 - 8 = 22.
INSTANTIATE_TEST_SUITE_P(OddAndEvenScreens, Squares,
                         testing::Values(SquaresCase{41, 31, {0, 8, 16, 24, 32, 33}, {0, 8, 16, 23}},
                                         SquaresCase{40, 30, {0, 8, 16, 24, 32, 32}, {0, 8, 16, 22}}));

// ---- Helix -------------------------------------------------------------------------------------

// The cells of a 16 x 16 grid ring by ring, clockwise from the top-left corner.
std::vector<std::pair<int, int>> SpiralOrder() {
  std::vector<std::pair<int, int>> cells;
  // Each side starts just past the corner the previous side ended on, and the left side stops
  // below the ring's first cell, so no cell comes twice. Ring 0 has 16 + 15 + 15 + 14 = 60 cells,
  // ring 7 has 2 + 1 + 1 + 0 = 4, and all eight together make 256.
  for (int ring = 0; ring < 8; ++ring) {
    const int last = 15 - ring;
    for (int col = ring; col <= last; ++col) cells.emplace_back(col, ring);
    for (int row = ring + 1; row <= last; ++row) cells.emplace_back(last, row);
    for (int col = last - 1; col >= ring; --col) cells.emplace_back(col, last);
    for (int row = last - 1; row > ring; --row) cells.emplace_back(ring, row);
  }
  return cells;
}

TEST(Helix, SpiralsOverSixteenBySixteenCellsAndLeavesTheMarginsToThePresentation) {
  // 49 x 33: cells of 3 x 2, column 48 and row 32 belong to no cell.
  EffectScreen screen({49, 33, kXrgb32, 1, false});
  ASSERT_TRUE(screen.Wallpaper().Helix());

  const std::vector<RECT> areas = screen.WrittenAreas();
  const auto order = SpiralOrder();
  // Equal counts are required first, because the loop indexes both lists in step. Unlike the line
  // and square tests, this one checks the order itself.
  ASSERT_EQ(areas.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto [col, row] = order[i];
    // Cell (15, 0) covers {45, 0, 48, 2}, so the last column of cells ends just before pixel
    // column 48.
    const RECT cell{col * 3, row * 2, col * 3 + 3, row * 2 + 2};
    ASSERT_EQ(Key(areas[i]), Key(cell)) << "cell " << i;
  }
  // Read before any presentation step, so the margins must still show the old picture. An empty
  // text means that no pixel differs.
  EXPECT_EQ(FirstMismatch(screen.Front(),
                          [](int x, int y) -> Pixel { return x == 48 || y == 32 ? OldPixel(x, y) : NewPixel(x, y); }),
            "");
}

// ---- Diagonals ---------------------------------------------------------------------------------

struct DiagonalCase {
  const char* name;
  Effect effect;
  // Lines along which the sweep runs, in the order they are uncovered.
  int (*line)(int x, int y);
  // The one block the walks never reach, if any (its top-left corner in blocks).
  bool (*missing)(int bx, int by, int blocksWide, int blocksHigh);
};
void PrintTo(const DiagonalCase& c, std::ostream* out) { *out << c.name; }

// Each line number grows in the direction of the sweep. From the bottom right the sum is negated:
// on 41 x 31 blocks the sweep runs from -(40 + 30) = -70 up to 0. From the top right, y - x runs
// from -40 to 30. Where a block is missing, it is the corner opposite the start, alone on the last
// line.
const DiagonalCase kDiagonals[] = {
    {"DiagonalTopLeft", &CWallpaper::DiagonalTopLeft, [](int x, int y) { return x + y; },
     [](int, int, int, int) { return false; }},
    {"DiagonalBottomRight", &CWallpaper::DiagonalBottomRight, [](int x, int y) { return -(x + y); },
     [](int bx, int by, int, int) { return bx == 0 && by == 0; }},
    {"DiagonalTopRight", &CWallpaper::DiagonalTopRight, [](int x, int y) { return y - x; },
     [](int bx, int by, int, int blocksHigh) { return bx == 0 && by == blocksHigh - 1; }},
    {"DiagonalBottomLeft", &CWallpaper::DiagonalBottomLeft, [](int x, int y) { return x - y; },
     [](int, int, int, int) { return false; }},
};

class Diagonals : public testing::TestWithParam<DiagonalCase> {};

TEST_P(Diagonals, BlocksAreUncoveredLineByLineFromTheirCorner) {
  const DiagonalCase& c = GetParam();
  for (const ScreenSetup setup : {ScreenSetup{41, 31, kXrgb32, 1, false}, ScreenSetup{40, 30, kUyvy, 1, false}}) {
    SCOPED_TRACE(setup.formatIndex);
    EffectScreen screen(setup);
    ASSERT_TRUE((screen.Wallpaper().*c.effect)());
    EXPECT_TRUE(screen.Flips().empty());

    // The side of a block in pixels. YUV pixels share their colour in pairs, so blocks there are 2
    // x 2, and the 40 x 30 screen has 20 x 15 of them.
    const int s = setup.formatIndex == kUyvy ? 2 : 1;
    const int blocksWide = setup.width / s, blocksHigh = setup.height / s;
    // A walk whose start is pulled back inside the screen may take one block of the next line
    // early; no block comes later than that.
    std::set<std::pair<int, int>> drawn;
    // Lies below every line number (the lowest here is -70), so the first block passes the order
    // check.
    int furthestLine = -1000000;
    for (const RECT& r : screen.WrittenAreas()) {
      ASSERT_EQ(r.right - r.left, s);
      ASSERT_EQ(r.bottom - r.top, s);
      const std::pair<int, int> block{r.left / s, r.top / s};
      // Skipped before the order check, which a repeated block from an earlier line could fail.
      if (!drawn.insert(block).second) continue;  // a block drawn again adds nothing
      const int line = c.line(block.first, block.second);
      ASSERT_GE(line, furthestLine - 1) << "block (" << block.first << ", " << block.second << ") came too late";
      furthestLine = std::max(furthestLine, line);
    }
    for (int by = 0; by < blocksHigh; ++by) {
      for (int bx = 0; bx < blocksWide; ++bx) {
        // Works both ways: a hole anywhere else fails, and so does drawing the block that is
        // listed as missing.
        EXPECT_EQ(drawn.count({bx, by}) == 0, c.missing(bx, by, blocksWide, blocksHigh))
            << "block (" << bx << ", " << by << ")";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FourCorners, Diagonals, testing::ValuesIn(kDiagonals),
                         [](const testing::TestParamInfo<DiagonalCase>& info) { return std::string(info.param.name); });

// ---- Stops -----------------------------------------------------------------------------------

struct StopCase {
  const char* name;
  Effect effect;
  // The number of writes made before the effect first looks at the state and ends.
  std::size_t piecesBeforeTheCheck;
};
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

const StopCase kStops[] = {
    {"VerticalLine", &CWallpaper::VerticalLine, 5},        {"HorizontalLine", &CWallpaper::HorizontalLine, 3},
    {"Squares", &CWallpaper::Squares, 60},                 {"Helix", &CWallpaper::Helix, 1},
    {"DiagonalTopLeft", &CWallpaper::DiagonalTopLeft, 1},  {"DiagonalBottomRight", &CWallpaper::DiagonalBottomRight, 2},
    {"DiagonalTopRight", &CWallpaper::DiagonalTopRight, 2}, {"DiagonalBottomLeft", &CWallpaper::DiagonalBottomLeft, 1},
};

class PieceStops : public testing::TestWithParam<StopCase> {};

TEST_P(PieceStops, AStopRequestTakesEffectAtTheNextCheck) {
  // Lines every 5th column or 3rd row, squares every 60 cells, the helix every cell, the
  // diagonals after each whole walk.
  const StopCase& c = GetParam();
  // Large enough for the stop to cut the work short: with the extra column and row there are 11 x
  // 9 = 99 squares, well over the 60 drawn before the check.
  EffectScreen screen({80, 64, kXrgb32, 1, false});
  // Set before the effect starts, replacing the running state from the constructor, so the first
  // check already finds the request.
  screen.Wallpaper().transitionState = kTransitionStopRequested;
  // A stopped effect still answers true.
  EXPECT_TRUE((screen.Wallpaper().*c.effect)());
  EXPECT_EQ(screen.WrittenAreas().size(), c.piecesBeforeTheCheck);
}

INSTANTIATE_TEST_SUITE_P(PieceEffects, PieceStops, testing::ValuesIn(kStops),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

}  // namespace
