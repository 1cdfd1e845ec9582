// Every effect of the three families, on screens of odd and even size, with one and two back
// buffers and on a YUV overlay: the effect runs to its end, and once the presentation routine
// has filled the chain the screen is exactly the new picture.
#include <gtest/gtest.h>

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

}  // namespace
