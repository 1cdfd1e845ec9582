// What the show tells the command tool's status: its state in one word, and a picture only once
// one has been shown.
#include "app/show_status.h"

#include <gtest/gtest.h>

namespace {

using platform::user::FieldValue;

// Checks how the show's state becomes text for the status. ShowStateWord picks a word from the
// state, the lock and the pause, and ShowStatusFields builds named fields from a ShowStatusInput.
// The second test fills one input step by step and builds the fields again after each step, so its
// later checks rest on the earlier settings.
TEST(ShowStatus, TheStateInOneWord) {
  // The rows fix which condition wins: the pause beats the lock and the state, and the lock beats
  // idle and moving but not changing.
  const struct {
    ShowState state;
    bool locked;
    bool paused;
    const char* word;
  } cases[] = {
      {ShowState::Idle, false, false, "idle"},
      {ShowState::Changing, false, false, "changing"},
      {ShowState::AutoMoving, false, false, "moving"},
      {ShowState::Panning, false, false, "panning"},
      {ShowState::Idle, true, false, "locked"},
      {ShowState::AutoMoving, true, false, "locked"},
      {ShowState::Changing, true, false, "changing"},  // a notch before the lock still finishes its change
      {ShowState::Idle, false, true, "paused for another wallpaper"},
      {ShowState::Changing, true, true, "paused for another wallpaper"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShowStateWord(c.state, c.locked, c.paused), c.word) << c.word;
  }
}

TEST(ShowStatus, APictureIsNamedOnlyOnceShown) {
  ShowStatusInput input;
  input.interval = 2;
  input.intervalUnit = 2;  // hours
  input.report.millisecondsLeft = 1500;
  platform::user::MessageFields fields = ShowStatusFields(input);
  EXPECT_FALSE(FieldValue(fields, "picture")) << "nothing shown yet";
  EXPECT_FALSE(FieldValue(fields, "place"));
  // The field is in seconds: 2 hours * 3600 = 7200.
  EXPECT_EQ(FieldValue(fields, "interval"), "7200");
  // 1500 ms are 1.5 seconds, rounded up to 2.
  EXPECT_EQ(FieldValue(fields, "left"), "2") << "a second begun counts";

  // Place 2, count 3 and effect 5 all differ, so a mix-up between the fields would show.
  input.report.shown = ShownPicture{"/p/b.jpg", 2, 3, 5, "/p"};
  fields = ShowStatusFields(input);
  EXPECT_EQ(FieldValue(fields, "picture"), "/p/b.jpg");
  EXPECT_EQ(FieldValue(fields, "place"), "2");
  EXPECT_EQ(FieldValue(fields, "pictures"), "3") << "without a wallpaper object, as last shown";
  EXPECT_EQ(FieldValue(fields, "folder"), "/p");
  EXPECT_EQ(FieldValue(fields, "effect"), "5");

  // millisecondsLeft still holds 1500 here, so it is the pause alone that removes "left".
  input.report.paused = true;
  fields = ShowStatusFields(input);
  EXPECT_EQ(FieldValue(fields, "state"), "paused for another wallpaper");
  EXPECT_FALSE(FieldValue(fields, "left")) << "no change comes while paused";
}

}  // namespace
