// Every effect of the clock, ring, cross, zoom, fade and fog families, on screens of odd and even
// size, with one and two back buffers, on a YUV and a 16-bit overlay: the effect ends, and once
// the presentation routine has filled the chain the screen is exactly the new picture. The
// pixel effects run with the heavy transition flag raised.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/effect_screen.h"
#include "transitions/catalogue.h"
#include "transitions/runner.h"

namespace {

using namespace effects_test;

constexpr int k555 = 6;

struct CompletionCase {
  DWORD id;
  ScreenSetup setup;
};

std::vector<CompletionCase> AllCases() {
  const std::vector<ScreenSetup> setups = {
      {41, 31, kXrgb32, 1, false},
      {40, 30, kXrgb32, 2, false},
      {40, 30, kUyvy, 1, false},
      {40, 30, k555, 1, false},
  };
  std::vector<DWORD> ids = {35, 36};
  for (DWORD id = 5; id <= 12; ++id) ids.push_back(id);
  std::vector<CompletionCase> cases;
  for (DWORD id : ids) {
    for (const ScreenSetup& setup : setups) cases.push_back({id, setup});
  }
  return cases;
}

std::string CaseName(const testing::TestParamInfo<CompletionCase>& info) {
  const CompletionCase& c = info.param;
  return std::string(transitions::FindTransition(c.id)->effectName) + "_" + std::to_string(c.setup.width) + "x" +
         std::to_string(c.setup.height) + "_format" + std::to_string(c.setup.formatIndex) + "_" +
         std::to_string(c.setup.backBuffers) + "bb";
}

class EffectCompletion : public testing::TestWithParam<CompletionCase> {};

TEST_P(EffectCompletion, EndsWithTheNewPictureOnceTheChainIsFilled) {
  const CompletionCase& c = GetParam();
  EffectScreen screen(c.setup);
  std::vector<LONG> heavyFlagAtWrites;
  screen.SetEventHook([&](const Event& event, int) {
    if (!event.flip) heavyFlagAtWrites.push_back(transitions::HeavyTransitionFlag());
  });

  EXPECT_TRUE(transitions::RunTransitionEffect(screen.Wallpaper(), c.id, transitions::TransitionCatalogue()));
  EXPECT_EQ(transitions::HeavyTransitionFlag(), 0);
  const LONG heavy = transitions::IsHeavyTransition(c.id) ? 1 : 0;
  for (const LONG flag : heavyFlagAtWrites) ASSERT_EQ(flag, heavy);
  if (heavy) {
    EXPECT_FALSE(heavyFlagAtWrites.empty()) << "the overlay was written";
  }

  screen.CompleteLikePresentation();
  EXPECT_TRUE(screen.Front() == screen.NewPicture());
}

INSTANTIATE_TEST_SUITE_P(AllEffects, EffectCompletion, testing::ValuesIn(AllCases()), CaseName);

// Without a flip chain the effects that draw onto the overlay still draw; those that build
// their frames in a back buffer have nowhere to draw and answer false. No flip happens, and the
// presentation routine completes the picture.
TEST(EffectsWithoutAFlipChain, OverlayEffectsDrawBackBufferEffectsAnswerFalse) {
  const struct {
    DWORD id;
    bool result;
  } cases[] = {{5, true},  {6, false}, {7, false},  {8, false},  {9, false},
               {10, false}, {11, true}, {12, true}, {35, true}, {36, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(transitions::FindTransition(c.id)->effectName);
    EffectScreen screen({40, 30, kXrgb32, 0, false});
    EXPECT_EQ(transitions::RunTransitionEffect(screen.Wallpaper(), c.id, transitions::TransitionCatalogue()), c.result);
    EXPECT_TRUE(screen.Flips().empty());
    screen.CompleteLikePresentation();
    EXPECT_TRUE(screen.Front() == screen.NewPicture());
  }
}

}  // namespace
