// How `vellora-ctl status` and `vellora-ctl watch` show what the running show tells: lines of
// "name: value" for people, or one JSON object for status bars and scripts.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/user/message_fields.h"

struct StatusFlag {
  const char* label;     // "auto move"
  const char* jsonName;  // "auto_move"
  std::string text;      // "on", "full size"
  bool on = false;
};

struct ShowStatusView {
  std::vector<StatusFlag> flags;
  platform::user::MessageFields fields;  // the show's answer to "status" (none from an older show)
  std::optional<std::string> desktop;
  std::vector<std::string> desktopLines;
};

void PrintStatusText(const ShowStatusView& status, std::ostream& out);
void PrintStatusJson(const ShowStatusView& status, std::ostream& out);

// One event of `watch` ("event=shown&picture=..."), as a line or a JSON object.
void PrintEvent(const platform::user::MessageFields& event, bool json, std::ostream& out);

// "90s", "5m", "2h": the largest unit that counts `seconds` exactly.
std::string FriendlyInterval(long long seconds);
