/*
 * Turns one snapshot of the show into an ordered list of named fields, keeping no state of its
 * own. The state word comes first; folder and count come from the live list when there is one,
 * otherwise from the reported picture. A field whose source is absent is left out, not sent empty.
 */
#include "app/show_status.h"

#include "app/engine_workers.h"
#include "engine/picture_list.h"

std::string ShowStateWord(ShowState state, bool locked, bool paused) {
  // The order of the tests is the precedence: paused hides everything else, and a lock hides
  // moving and panning but not a change under way.
  if (paused) return "paused for another wallpaper";
  if (state == ShowState::Changing) return "changing";
  if (locked) return "locked";
  switch (state) {
    case ShowState::AutoMoving: return "moving";
    case ShowState::Panning: return "panning";
    case ShowState::Idle:
    case ShowState::Changing: break;
  }
  return "idle";
}

platform::user::MessageFields ShowStatusFields(const ShowStatusInput& input) {
  platform::user::MessageFields fields{{"state", ShowStateWord(input.state, input.locked, input.report.paused)}};
  const std::optional<ShownPicture>& shown = input.report.shown;
  if (input.list) {
    fields.emplace_back("folder", input.list->ScannedFolder());
    fields.emplace_back("pictures", std::to_string(input.list->PictureCount()));
    fields.emplace_back("not-shown", input.list->NotShown());
  } else if (shown) {
    fields.emplace_back("folder", shown->folder);
    fields.emplace_back("pictures", std::to_string(shown->count));
  }
  if (shown) {
    fields.emplace_back("picture", shown->path);
    fields.emplace_back("place", std::to_string(shown->place));
    fields.emplace_back("effect", std::to_string(shown->effect));
  }
  fields.emplace_back("interval", std::to_string(IntervalMilliseconds(input.interval, input.intervalUnit) / 1000));
  if (input.report.millisecondsLeft && !input.report.paused) {
    // Rounded up, so 1 ms left reads as 1 and 1001 ms as 2; 0 means that nothing is left.
    fields.emplace_back("left", std::to_string((*input.report.millisecondsLeft + 999) / 1000));
  }
  return fields;
}
