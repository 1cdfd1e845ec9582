/*
 * Prints the show's status and its events, as lines for people or as one JSON object. Both status
 * printers walk the same message fields in much the same order, and a field that is absent usually
 * drops its line or member. The JSON form writes null for a few members instead, so that scripts
 * find the key. Numbers go through one parser, and effect numbers become names through the shared
 * effect list.
 */
#include "ctl/status_view.h"

#include <charconv>

#include "ctl/effect_names.h"
#include "ctl/json_text.h"

namespace {

using platform::user::FieldValue;
using platform::user::MessageFields;

// A missing field, one that does not begin with a number and one too large for the type all give
// an empty optional, which callers treat as "not told".
std::optional<long long> NumberField(const MessageFields& fields, const char* name) {
  const std::optional<std::string> text = FieldValue(fields, name);
  long long value = 0;
  if (!text || std::from_chars(text->data(), text->data() + text->size(), value).ec != std::errc()) return std::nullopt;
  return value;
}

std::string EffectName(long long number) {
  // Zero and below mean that no effect was used, and this also keeps a negative number from being
  // turned into a large unsigned one.
  if (number <= 0) return "none";
  const std::uint32_t identifier = static_cast<std::uint32_t>(number);
  return FormatEffectList(std::span<const std::uint32_t>(&identifier, 1));
}

// "3m 20s", "1h 5m", "40s".
std::string TimeLeft(long long seconds) {
  // Parts that are zero are left out: 200 gives "3m 20s", 3605 gives "1h 5s" and 3600 just "1h".
  const long long hours = seconds / 3600;
  const long long minutes = seconds % 3600 / 60;
  const long long rest = seconds % 60;
  std::string text;
  if (hours > 0) text += std::to_string(hours) + "h ";
  if (minutes > 0) text += std::to_string(minutes) + "m ";
  // The test for an empty text makes 0 come out as "0s". Each part ends in a space, so there is
  // always one for pop_back to remove.
  if (rest > 0 || text.empty()) text += std::to_string(rest) + "s ";
  text.pop_back();
  return text;
}

void Line(std::ostream& out, const std::string& label, const std::string& text) { out << label << ": " << text << "\n"; }

}  // namespace

std::string FriendlyInterval(long long seconds) {
  // Zero divides by 3600 too, so without the > 0 test it would read "0h" and not "0s". 5400 is no
  // whole number of hours and becomes "90m".
  if (seconds > 0 && seconds % 3600 == 0) return std::to_string(seconds / 3600) + "h";
  if (seconds > 0 && seconds % 60 == 0) return std::to_string(seconds / 60) + "m";
  return std::to_string(seconds) + "s";
}

// An empty field differs from a missing one: an empty folder or picture stands for the built-in
// ones and gets a line saying so, while a missing one gets no line.
void PrintStatusText(const ShowStatusView& status, std::ostream& out) {
  const MessageFields& fields = status.fields;
  out << "running: yes\n";
  if (const auto state = FieldValue(fields, "state")) Line(out, "state", *state);
  for (const StatusFlag& flag : status.flags) Line(out, flag.label, flag.text);
  if (const auto folder = FieldValue(fields, "folder")) Line(out, "folder", folder->empty() ? "(built-in pictures)" : *folder);
  if (const auto count = NumberField(fields, "pictures")) Line(out, "pictures", std::to_string(*count));
  if (const auto notShown = FieldValue(fields, "not-shown"); notShown && !notShown->empty()) Line(out, "not shown", *notShown);
  // No line before a picture has been shown (or while the show is paused).
  if (const auto picture = FieldValue(fields, "picture")) Line(out, "picture", picture->empty() ? "(a built-in picture)" : *picture);
  // Places count from 1, so 0 or less means there is no place to tell and the line is left out.
  if (const auto place = NumberField(fields, "place"); place && *place > 0) {
    Line(out, "place", std::to_string(*place) + " of " + std::to_string(NumberField(fields, "pictures").value_or(0)));
  }
  if (const auto effect = NumberField(fields, "effect")) Line(out, "last effect", EffectName(*effect));
  if (const auto interval = NumberField(fields, "interval")) Line(out, "interval", FriendlyInterval(*interval));
  if (const auto left = NumberField(fields, "left")) Line(out, "next change in", TimeLeft(*left));
  if (status.desktop) Line(out, "desktop", *status.desktop);
  for (const std::string& line : status.desktopLines) out << "  " << line << "\n";
}

void PrintStatusJson(const ShowStatusView& status, std::ostream& out) {
  const MessageFields& fields = status.fields;
  JsonObject json;
  json.Flag("running", true);
  if (const auto state = FieldValue(fields, "state")) json.Text("state", *state);
  // Flags are written as true or false from `on`; the wording in `text` is for the text form only.
  for (const StatusFlag& flag : status.flags) json.Flag(flag.jsonName, flag.on);
  if (const auto folder = FieldValue(fields, "folder")) json.Text("folder", *folder);
  if (const auto count = NumberField(fields, "pictures")) json.Number("pictures", *count);
  if (const auto notShown = FieldValue(fields, "not-shown")) json.Text("not_shown", *notShown);
  // An empty string here means a built-in picture and null means that no picture was told, so
  // scripts can tell the two apart.
  if (const auto picture = FieldValue(fields, "picture")) {
    json.Text("picture", *picture);
  } else {
    json.Null("picture");
  }
  if (const auto place = NumberField(fields, "place"); place && *place > 0) json.Number("place", *place);
  // Without the field there is no "effect" member at all; with 0 it is null. The number goes along
  // only with a named effect.
  if (const auto effect = NumberField(fields, "effect")) {
    if (*effect > 0) {
      json.Text("effect", EffectName(*effect)).Number("effect_number", *effect);
    } else {
      json.Null("effect");
    }
  }
  if (const auto interval = NumberField(fields, "interval")) json.Number("interval_seconds", *interval);
  if (const auto left = NumberField(fields, "left")) {
    json.Number("seconds_left", *left);
  } else {
    json.Null("seconds_left");
  }
  if (status.desktop) json.Text("desktop", *status.desktop);
  out << json.Done() << "\n";
}

// Every path ends in a flush, so a reader on a pipe gets each event as it happens and not when a
// buffer fills.
void PrintEvent(const MessageFields& event, bool json, std::ostream& out) {
  const std::string kind = FieldValue(event, "event").value_or("");
  if (kind != "shown") {
    // Only the text form rewords "paused"; JSON keeps the event's own word, so scripts can compare
    // it. Other fields of such an event are not printed.
    const std::string text = kind == "paused" ? "paused for another wallpaper" : kind;
    out << (json ? JsonObject().Text("event", kind).Done() : text) << "\n" << std::flush;
    return;
  }
  const std::string picture = FieldValue(event, "picture").value_or("");
  // Fields missing from a "shown" event count as 0, which prints as effect "none" and, in the text
  // form, leaves out the place.
  const long long effect = NumberField(event, "effect").value_or(0);
  const long long place = NumberField(event, "place").value_or(0);
  const long long count = NumberField(event, "pictures").value_or(0);
  if (json) {
    JsonObject object;
    object.Text("event", "shown").Text("picture", picture);
    if (effect > 0) {
      object.Text("effect", EffectName(effect)).Number("effect_number", effect);
    } else {
      object.Null("effect");
    }
    object.Number("place", place).Number("pictures", count);
    out << object.Done() << "\n" << std::flush;
    return;
  }
  out << "shown: " << (picture.empty() ? "(a built-in picture)" : picture) << " (effect: " << EffectName(effect);
  if (place > 0) out << ", " << place << " of " << count;
  out << ")\n" << std::flush;
}
