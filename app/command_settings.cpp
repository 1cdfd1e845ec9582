/*
 * Translates between the settings of a running show and the text fields that another process
 * exchanges with it. Reading encodes each setting as a typed value and joins them into one text.
 * Changing works in two stages: every field is first decoded and collected into choices that start
 * from the present settings, and only when all are accepted are they stored and passed to the
 * options sheet's Apply. That order is what lets a refusal leave everything as it was.
 */
#include "app/command_settings.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "engine/picture_list.h"
#include "platform/registry/registry.h"
#include "options/apply_choices.h"
#include "platform/user/message_fields.h"
#include "settings/more_formats.h"
#include "settings/settings.h"

namespace {

using namespace settings_names;
using platform::user::MessageFields;

// Lowest byte first, whatever the machine's own order: 300 (0x12C) becomes 2c 01 00 00.
std::vector<BYTE> DwordBytes(DWORD value) {
  return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
          static_cast<BYTE>(value >> 24)};
}

void AddDword(MessageFields& fields, const char* name, DWORD value) {
  fields.emplace_back(name, EncodeTypedValue({REG_DWORD, DwordBytes(value)}));
}

// The reverse of DwordBytes; data of any length but four is refused. The top byte is widened to
// DWORD before its shift because a plain BYTE would be shifted as a signed int and could reach the
// sign bit.
std::optional<DWORD> DwordOf(const TypedValue& value) {
  if (value.type != REG_DWORD || value.data.size() != 4) return std::nullopt;
  return value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) | (static_cast<DWORD>(value.data[3]) << 24);
}

// The options as the next Apply would store them.
DWORD OptionsInForce(const CSettings& settings) {
  return (settings.alwaysActive ? kOptionAlwaysActive : 0) | (settings.autoMove ? kOptionAutoMove : 0) |
         (settings.runAtStartup ? kOptionRunAtStartup : 0) | (settings.transitionsOn ? kOptionTransitions : 0);
}

// The transition list with the asked changes, as the transition page would tick it.
struct ListChange {
  // An empty member means that the request did not mention it, so count and words can be changed
  // separately.
  std::optional<DWORD> count;
  std::optional<std::vector<BYTE>> words;
};

// Without a list change the ticks already in the choices stay. Otherwise the work starts from the
// list in force, so a request with only a new count ticks the present words under that count.
void TickList(const CSettings& settings, const ListChange& change, SheetChoices& choices) {
  if (!change.count && !change.words) return;
  std::uint32_t words[kTransitionListWords];
  for (std::size_t i = 0; i < kTransitionListWords; ++i) words[i] = settings.transitionList[i];
  if (change.words) {
    const std::vector<BYTE>& bytes = *change.words;
    // Only complete words are taken over and the rest keep their present values: 6 bytes replace
    // word 0, and the two left over are ignored.
    for (std::size_t i = 0; i < kTransitionListWords && i * 4 + 3 < bytes.size(); ++i) {
      words[i] = bytes[i * 4] | (bytes[i * 4 + 1] << 8) | (bytes[i * 4 + 2] << 16) |
                 (static_cast<std::uint32_t>(bytes[i * 4 + 3]) << 24);
    }
  }
  const DWORD count = change.count.value_or(static_cast<DWORD>(settings.transitionCount.Get()));
  choices.ticked = TickedOfList(words, count);
}

// One asked value into the choices (or the question's answer); the reason when it is refused.
std::optional<std::string> TakeValue(const std::string& name, const TypedValue& value, SheetChoices& choices,
                                     ListChange& list, std::optional<bool>& asked, std::optional<bool>& disableMe) {
  if (name == kFolder) {
    if (value.type != REG_SZ || value.data.size() > kFolderBufferSize) return "a folder of at most 259 bytes";
    // Cut at the first zero byte, so the folder comes out the same with or without its terminator.
    choices.page.folder.assign(value.data.begin(), std::find(value.data.begin(), value.data.end(), BYTE{0}));
    return std::nullopt;
  }
  if (name == kTransitionList) {
    if (value.type != REG_BINARY || value.data.size() > kTransitionListBytes) return "at most 160 bytes";
    // Only kept for now: the count that belongs to these words may come in a later field, so
    // TickList joins them after the loop.
    list.words = value.data;
    return std::nullopt;
  }
  if (name == kPictureIndex) return "the running show keeps its own place: use next or previous";
  // Every name not handled above must carry a number, so an unknown name with another type is
  // refused as "a number" and not as "no such setting".
  const std::optional<DWORD> number = DwordOf(value);
  if (!number) return "a number";
  const int signedNumber = static_cast<int>(*number);
  // "More formats" is on for any number but 0, whereas the two answers of the question are yes
  // only for exactly 1; a 2 there means no.
  if (name == kInterval) choices.page.interval = signedNumber;
  else if (name == kIntervalUnit) choices.page.intervalUnit = signedNumber;
  else if (name == kPosition) choices.page.position = signedNumber;
  else if (name == kOrder) choices.page.order = signedNumber;
  else if (name == kFit) choices.page.fit = signedNumber;
  else if (name == kTransitionCount) list.count = *number;
  else if (name == kTransitionTime) choices.transitionTime = *number;
  else if (name == kMoreFormats) choices.page.moreFormats = *number != 0 ? 1 : 0;
  else if (name == kAsked) asked = *number == 1;
  else if (name == kDisableMe) disableMe = *number == 1;
  else if (name == kOptions) {
    // One word sets all three choices together, so a bit left out switches its option off.
    choices.page.autoMove = (*number & kOptionAutoMove) ? 1 : 0;
    choices.page.alwaysActive = (*number & kOptionAlwaysActive) ? 1 : 0;
    choices.page.runAtStartup = (*number & kOptionRunAtStartup) ? 1 : 0;
  } else {
    return "no such setting";
  }
  return std::nullopt;
}

}  // namespace

// The type in decimal, a colon, then two lowercase digits for each byte: a REG_DWORD of 5 becomes
// "4:05000000".
std::string EncodeTypedValue(const TypedValue& value) {
  std::string text = std::to_string(value.type) + ":";
  char pair[3];
  for (BYTE b : value.data) {
    std::snprintf(pair, sizeof pair, "%02x", b);
    text += pair;
  }
  return text;
}

// Needs a type before the colon and an even number of digits after it. "4:" passes with empty
// data; the length a setting needs is checked later, in TakeValue.
std::optional<TypedValue> DecodeTypedValue(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || (text.size() - colon - 1) % 2 != 0) return std::nullopt;
  TypedValue value;
  // std::stoul reports both text without digits and a number out of range by exceptions derived
  // from std::logic_error, so one handler turns either into a refusal.
  try {
    value.type = static_cast<DWORD>(std::stoul(text.substr(0, colon)));
    for (std::size_t i = colon + 1; i < text.size(); i += 2) {
      std::size_t used = 0;
      value.data.push_back(static_cast<BYTE>(std::stoul(text.substr(i, 2), &used, 16)));
      // std::stoul stops quietly at the first character it can't use: "5g" would give 5 with one
      // character used.
      if (used != 2) return std::nullopt;
    }
  } catch (const std::logic_error&) {  // not a number
    return std::nullopt;
  }
  return value;
}

std::string RunningSettingsFields(const CSettings& settings, const CPictureList* list) {
  MessageFields fields;
  const std::string folder(settings.folder);
  fields.emplace_back(kFolder, EncodeTypedValue({REG_SZ, std::vector<BYTE>(folder.begin(), folder.end() + 1)}));
  // Signed settings travel as their 32-bit pattern: -1 goes out as ffffffff, and TakeValue casts
  // it back.
  AddDword(fields, kInterval, static_cast<DWORD>(settings.interval.Get()));
  AddDword(fields, kIntervalUnit, static_cast<DWORD>(settings.intervalUnit.Get()));
  AddDword(fields, kPosition, static_cast<DWORD>(settings.position.Get()));
  AddDword(fields, kOrder, static_cast<DWORD>(settings.order.Get()));
  AddDword(fields, kFit, static_cast<DWORD>(settings.fit.Get()));
  AddDword(fields, kOptions, OptionsInForce(settings));
  AddDword(fields, kTransitionCount, static_cast<DWORD>(settings.transitionCount.Get()));
  std::vector<BYTE> words;
  for (std::size_t i = 0; i < kTransitionListWords; ++i) {
    // The same byte order that TickList puts together again.
    const std::vector<BYTE> word = DwordBytes(settings.transitionList[i]);
    words.insert(words.end(), word.begin(), word.end());
  }
  fields.emplace_back(kTransitionList, EncodeTypedValue({REG_BINARY, std::move(words)}));
  AddDword(fields, kAsked, settings.asked ? 1 : 0);
  AddDword(fields, kDisableMe, settings.disableMe ? 1 : 0);
  // Left out when there is no list. ApplyCommandSettings refuses this field, so an answer
  // containing it can't be sent back whole.
  if (list) AddDword(fields, kPictureIndex, static_cast<DWORD>(list->CurrentIndex()));
  AddDword(fields, kTransitionTime, settings.transitionTime);
  AddDword(fields, kMoreFormats, MoreFormatsOn() ? 1 : 0);
  return platform::user::EncodeFields(fields);
}

std::string ApplyCommandSettings(CSettings& settings, COptionsHost& host, const std::string& fieldsWord) {
  const std::optional<MessageFields> fields = platform::user::DecodeFields(fieldsWord);
  if (!fields || fields->empty()) return "refused malformed settings";
  // Starting from the present settings means that whatever the request leaves out is applied with
  // its old value.
  SheetChoices choices = ChoicesOfSettings(settings);
  ListChange list;
  std::optional<bool> asked;
  std::optional<bool> disableMe;
  bool sheetValue = false;  // one of the values the sheet's Apply stores
  // Nothing is stored inside this loop, as any later field may still be refused. If a name comes
  // twice, the later value stands.
  for (const auto& [name, text] : *fields) {
    sheetValue = sheetValue || (name != kAsked && name != kDisableMe);
    const std::optional<TypedValue> value = DecodeTypedValue(text);
    if (!value) return "refused \"" + name + "\": malformed value";
    if (std::optional<std::string> reason = TakeValue(name, *value, choices, list, asked, disableMe)) {
      return "refused \"" + name + "\": " + *reason;
    }
  }
  TickList(settings, list, choices);
  // From here on nothing is refused, so stores may begin.
  if (asked) {
    settings.asked = *asked;
    CSettings::WriteSettingDword(kAsked, *asked ? 1 : 0);
  }
  if (disableMe) {
    settings.disableMe = *disableMe;
    CSettings::WriteSettingDword(kDisableMe, *disableMe ? 1 : 0);
  }
  // A request with only the question's answers ends without running the sheet's Apply, so the show
  // gets no commands from it.
  if (sheetValue) ApplySheetChoices(settings, host, choices);
  return "applied";
}
