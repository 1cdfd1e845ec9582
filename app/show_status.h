// The show's state as the command tool's "status" tells it, in named fields: "state" (changing,
// moving, panning, idle, locked, paused for another wallpaper), "folder", "pictures" (how many
// the list holds), "not-shown" (what the last scan passed over), "picture", "place" and
// "effect" (only once a picture has been shown), "interval" (seconds) and "left" (seconds to
// the next change, while an interval runs).
#pragma once

#include <string>

#include "app/engine_messages.h"
#include "app/show_report.h"
#include "platform/user/message_fields.h"

class CPictureList;

struct ShowStatusInput {
  ShowState state = ShowState::Idle;
  bool locked = false;
  const CPictureList* list = nullptr;  // null while the show has no wallpaper object
  LONG interval = 0;
  LONG intervalUnit = 1;
  CShowReport::Snapshot report;
};

std::string ShowStateWord(ShowState state, bool locked, bool paused);
platform::user::MessageFields ShowStatusFields(const ShowStatusInput& input);
