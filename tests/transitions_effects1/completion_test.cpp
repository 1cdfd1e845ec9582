// Every effect of the three families, on screens of odd and even size, with one and two back
// buffers and on a YUV overlay: the effect runs to its end, and once the presentation routine
// has filled the chain the screen is exactly the new picture.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "transitions/catalogue.h"
#include "tests/support/effect_screen.h"

namespace {

using namespace effects_test;

struct CompletionCase {
  DWORD id;
  ScreenSetup setup;
};
void PrintTo(const CompletionCase& c, std::ostream* out) {
  *out << transitions::FindTransition(c.id)->effectName << " on " << c.setup.width << " x " << c.setup.height;
}

std::vector<CompletionCase> AllCases() {
  const std::vector<ScreenSetup> setups = {
      {41, 31, kXrgb32, 1, false},
      {40, 30, kXrgb32, 2, false},
      {40, 30, kUyvy, 1, false},
  };
  // Slides 1 to 4, then screen doors, lines, diagonals, pulls, squares, helix, moves, shutters
  // and intercross: 13 to 34.
  std::vector<DWORD> ids = {1, 2, 3, 4};
  for (DWORD id = 13; id <= 34; ++id) ids.push_back(id);
  std::vector<CompletionCase> cases;
  for (DWORD id : ids) {
    for (const ScreenSetup& setup : setups) cases.push_back({id, setup});
  }
  return cases;
}

std::string CaseName(const testing::TestParamInfo<CompletionCase>& info) {
  const CompletionCase& c = info.param;
  return std::string(transitions::FindTransition(c.id)->effectName) + "_" + std::to_string(c.setup.width) + "x" +
         std::to_string(c.setup.height) + (c.setup.formatIndex == kUyvy ? "_uyvy" : "_xrgb") + "_" +
         std::to_string(c.setup.backBuffers) + "bb";
}

class EffectCompletion : public testing::TestWithParam<CompletionCase> {};

TEST_P(EffectCompletion, EndsWithTheNewPictureOnceTheChainIsFilled) {
  const CompletionCase& c = GetParam();
  EffectScreen screen(c.setup);
  const transitions::TransitionEntry* entry = transitions::FindTransition(c.id);
  ASSERT_NE(entry, nullptr);

  EXPECT_TRUE((screen.Wallpaper().*(entry->effect))());
  screen.CompleteLikePresentation();
  EXPECT_TRUE(screen.Front() == screen.NewPicture());
}

INSTANTIATE_TEST_SUITE_P(AllEffects, EffectCompletion, testing::ValuesIn(AllCases()), CaseName);

TEST(EffectsWithoutAFlipChain, PieceEffectsDrawFlipEffectsGiveUpAndThePresentationCompletes) {
  // The lines, squares, helix and diagonals draw straight onto the overlay; every other effect
  // needs a back buffer and answers false at its first frame.
  for (const CompletionCase& c : AllCases()) {
    if (c.setup.formatIndex != kXrgb32 || c.setup.backBuffers != 1) continue;
    const transitions::TransitionEntry* entry = transitions::FindTransition(c.id);
    SCOPED_TRACE(entry->effectName);
    EffectScreen screen({c.setup.width, c.setup.height, kXrgb32, 0, false});
    const bool drawsOntoTheOverlay = entry->family == transitions::EffectFamily::LinesBlocksDiagonals;
    EXPECT_EQ((screen.Wallpaper().*(entry->effect))(), drawsOntoTheOverlay);
    EXPECT_TRUE(screen.Flips().empty());
    screen.CompleteLikePresentation();
    EXPECT_TRUE(screen.Front() == screen.NewPicture());
  }
}

}  // namespace
