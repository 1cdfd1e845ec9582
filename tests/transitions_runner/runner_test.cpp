// The random choice of a transition and the dispatch to its effect.
#include "transitions/runner.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>

#include "settings/settings.h"
#include "platform/crt/crt.h"
#include "transitions/catalogue.h"

namespace {

using transitions::ChooseTransition;
using transitions::TransitionSlot;

void Enable(CSettings& settings, std::initializer_list<DWORD> ids) {
  settings.transitionCount = static_cast<std::int32_t>(ids.size());
  std::size_t i = 0;
  for (DWORD id : ids) settings.transitionList[i++] = id;
}

TEST(TransitionChoice, SlotFormula) {
  struct Case {
    int r;
    LONG count;
    DWORD slot;
  } const cases[] = {
      {0, 36, 0},     {32767, 36, 35},  // k never reaches count
      {16384, 2, 1},  {16383, 2, 0},    {32767, 1, 0},
      {32767, 0, 0},  {12345, 0, 0},    // an empty set picks entry 0
      {32767, -5, 0},                   // a corrupt negative count stays inside the list
      {32767, 1000, 39},                // ... and so does one beyond it
  };
  for (const Case& c : cases) EXPECT_EQ(TransitionSlot(c.r, c.count), c.slot) << c.r << " of " << c.count;
}

TEST(TransitionChoice, OneEnabledTransitionIsAlwaysChosen) {
  CSettings settings;
  Enable(settings, {17});
  settings.transitionList[1] = 3;  // stale entry behind the count
  crt::srand(4711);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(ChooseTransition(settings), 17u);
}

TEST(TransitionChoice, ThirtySixTransitionsAreEquallyLikely) {
  CSettings settings;
  settings.transitionCount = 36;
  for (DWORD i = 0; i < 36; ++i) settings.transitionList[i] = i + 1;
  crt::srand(20240611);
  constexpr int kDraws = 36 * 2000;
  std::array<int, 37> seen{};
  for (int i = 0; i < kDraws; ++i) {
    const DWORD id = ChooseTransition(settings);
    ASSERT_GE(id, 1u);
    ASSERT_LE(id, 36u);
    ++seen[id];
  }
  // Chi-square against the uniform distribution with 35 degrees of freedom: 66.6 is the
  // 0.1 % critical value. The seed is fixed, so the figure is the same on every run.
  const double expected = kDraws / 36.0;
  double chiSquare = 0;
  for (DWORD id = 1; id <= 36; ++id) chiSquare += (seen[id] - expected) * (seen[id] - expected) / expected;
  EXPECT_LT(chiSquare, 66.6);
  for (DWORD id = 1; id <= 36; ++id) EXPECT_GT(seen[id], 0) << id;
}

TEST(TransitionChoice, EmptySetUsesTheStaleFirstEntry) {
  CSettings settings;
  settings.transitionCount = 0;
  settings.transitionList[0] = 9;
  crt::srand(1);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(ChooseTransition(settings), 9u);
  settings.transitionList[0] = 0;
  EXPECT_EQ(ChooseTransition(settings), 0u);
}

TEST(TransitionCatalogue, IdentifiersAndTexts) {
  const auto catalogue = transitions::TransitionCatalogue();
  ASSERT_EQ(catalogue.size(), 36u);
  std::set<std::string> texts;
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    EXPECT_EQ(catalogue[i].id, i + 1);
    EXPECT_EQ(transitions::FindTransition(catalogue[i].id), &catalogue[i]);
    EXPECT_NE(catalogue[i].effect, nullptr);
    texts.insert(catalogue[i].listText);
  }
  EXPECT_EQ(texts.size(), 36u);
  EXPECT_EQ(transitions::FindTransition(0), nullptr);
  EXPECT_EQ(transitions::FindTransition(37), nullptr);
  // Texts the transition page and the stored lists depend on, spelled as the user sees them.
  EXPECT_STREQ(transitions::FindTransition(16)->listText, "Horazontal Line");
  EXPECT_STREQ(transitions::FindTransition(5)->listText, "Fade-in");
  EXPECT_STREQ(transitions::FindTransition(10)->effectName, "CrossStripes");
  EXPECT_STREQ(transitions::FindTransition(11)->effectName, "CrossCorners");
  EXPECT_EQ(transitions::FindTransition(20)->effect, &CWallpaper::DiagonalTopLeft);
}

// A wallpaper object whose "effect" records how it was run.
class CRecordingWallpaper : public CWallpaper {
 public:
  CRecordingWallpaper(CSettings& settings, RECT* placement, RECT* visible)
      : CWallpaper(placement, visible, nullptr, 6, 128, nullptr, settings, nullptr) {}
  bool Record() {
    ++runs;
    heavyWhileRunning = transitions::HeavyTransitionFlag();
    return answer;
  }
  int runs = 0;
  LONG heavyWhileRunning = -1;
  bool answer = true;
};

class TransitionDispatch : public ::testing::Test {
 protected:
  transitions::TransitionEntry Entry(DWORD id) {
    return {id, "test", "Record", static_cast<transitions::TransitionEffect>(&CRecordingWallpaper::Record),
            transitions::EffectFamily::FadeFog};
  }
  CSettings settings;
  RECT placement{};
  RECT visible{};
  CRecordingWallpaper wallpaper{settings, &placement, &visible};
};

TEST_F(TransitionDispatch, HeavyFlagOnlyWhileAPixelEffectRuns) {
  for (DWORD id : {1u, 5u, 20u, 35u, 36u}) {
    const transitions::TransitionEntry table[] = {Entry(id)};
    wallpaper.answer = id != 20;
    EXPECT_EQ(transitions::RunTransitionEffect(wallpaper, id, table), id != 20) << id;
    EXPECT_EQ(wallpaper.heavyWhileRunning, transitions::IsHeavyTransition(id) ? 1 : 0) << id;
    EXPECT_EQ(transitions::HeavyTransitionFlag(), 0) << id;
  }
  EXPECT_EQ(wallpaper.runs, 5);
}

TEST_F(TransitionDispatch, IdentifierOutsideTheCatalogueRunsNothing) {
  const transitions::TransitionEntry table[] = {Entry(0), Entry(37)};
  EXPECT_FALSE(transitions::RunTransitionEffect(wallpaper, 0, table));
  EXPECT_FALSE(transitions::RunTransitionEffect(wallpaper, 37, table));
  EXPECT_EQ(wallpaper.runs, 0);

  // Through the real runner: an empty set with entry 0 cleared runs nothing.
  settings.transitionCount = 0;
  settings.transitionList[0] = 0;
  EXPECT_FALSE(transitions::RunTransition(wallpaper));
  settings.transitionList[0] = 37;
  EXPECT_FALSE(transitions::RunTransition(wallpaper));
}

}  // namespace
