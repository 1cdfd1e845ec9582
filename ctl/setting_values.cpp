/*
 * Turns the text of a setting into the registry values to store, and stored values back into text.
 * One table of rules drives it: a name is looked up there, its kind picks the parser, and the rule
 * supplies the limit and the wording of a refusal. Parsers only build a list of writes and touch
 * no registry, so a refused text yields no writes at all. Interval and effect lists also depend on
 * values stored now, which the caller passes in.
 */
#include "ctl/setting_values.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <span>

#include "ctl/effect_names.h"
#include "settings/more_formats.h"
#include "settings/settings.h"

namespace {

using namespace settings_names;

enum class Kind { Folder, Number, Interval, Effects };

struct SettingRule {
  const char* name;
  Kind kind;
  DWORD most;           // a number: the largest it may be (the smallest is 0)
  const char* allowed;  // what is allowed, as a refusal says it
};

constexpr DWORD kAnyNumber = 0xFFFFFFFFu;
// Both this and the unit names are indexed by the stored "Time" value, so their order must stay
// seconds, minutes, hours.
constexpr DWORD kSecondsPerUnit[] = {1, 60, 3600};
constexpr const char* kUnitNames[] = {"seconds", "minutes", "hours"};
constexpr DWORD kLongestIntervalSeconds = 24 * 3600;

// The order here is the order in which the setting names are listed. `most` is read for the Number
// kind only; the other kinds have their own checks and leave it 0. A limit and the sentence beside
// it are separate, so change them together.
constexpr SettingRule kRules[] = {
    {kFolder, Kind::Folder, 0, "an existing folder of at most 259 bytes, or \"\" for the built-in pictures"},
    {kInterval, Kind::Interval, 0, "a number of units of \"Time\", or 90s, 5m, 2h; at most 24 hours"},
    {kIntervalUnit, Kind::Number, 2, "0 seconds, 1 minutes or 2 hours"},
    {kPosition, Kind::Number, 4, "0 Auto, 1 Center, 2 Tile, 3 Stretch or 4 Fill"},
    {kOrder, Kind::Number, 1, "0 By Name or 1 Random"},
    {kFit, Kind::Number, 1, "0 Full Size or 1 Fit Image"},
    {kOptions, Kind::Number, 15, "a sum of 1 run at log-on, 2 auto move, 4 transitions, 8 always active"},
    {kTransitionCount, Kind::Number, 36, "0 to 36"},
    {kTransitionList, Kind::Effects, 0, "effect names or numbers, comma-separated (see vellora-ctl effects)"},
    {kAsked, Kind::Number, 1, "0 or 1"},
    {kDisableMe, Kind::Number, 1, "0 or 1"},
    {kPictureIndex, Kind::Number, kAnyNumber, "0 to 4294967295"},
    {kTransitionTime, Kind::Number, 600, "0 (each effect at its own pace) to 600 tenths of a second"},
    {kMoreFormats, Kind::Number, 1, "0 (the ten picture formats) or 1 (today's formats too)"},
};

const SettingRule* RuleOf(const std::string& name) {
  for (const SettingRule& rule : kRules) {
    if (name == rule.name) return &rule;
  }
  return nullptr;
}

// Least significant byte first, whatever the host's own order: 300 (0x12C) becomes 2C 01 00 00.
// FormatSetting puts the bytes together in the same order.
std::vector<BYTE> DwordBytes(DWORD value) {
  return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
          static_cast<BYTE>(value >> 24)};
}

SettingWrite DwordWrite(const char* name, DWORD value) { return {name, REG_DWORD, DwordBytes(value)}; }

// Takes decimal or 0x-prefixed hexadecimal and insists that the whole text is used. Signs, spaces,
// trailing characters, an empty text and values past 32 bits all give an empty optional.
std::optional<DWORD> ParseDword(const std::string& text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  int base = 10;
  // A bare "0x" is too short for the prefix, so it is read as decimal, stops at the "x" and is
  // refused.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    begin += 2;
    base = 16;
  }
  DWORD value = 0;
  auto [stop, result] = std::from_chars(begin, end, value, base);
  if (result != std::errc() || stop != end || begin == end) return std::nullopt;
  return value;
}

std::string Refusal(const SettingRule& rule, const std::string& text) {
  return "\"" + std::string(rule.name) + "\" does not take \"" + text + "\": it takes " + rule.allowed;
}

std::optional<std::vector<SettingWrite>> ParseFolder(const SettingRule& rule, const std::string& text,
                                                     std::string* error) {
  struct stat status {};
  // The length is checked before the disk is asked, and >= keeps one byte of the buffer for the
  // closing zero. The message quotes just the first 40 bytes of an overlong path.
  if (text.size() >= kFolderBufferSize) {
    *error = Refusal(rule, text.substr(0, 40) + "...") + " (this one has " + std::to_string(text.size()) + " bytes)";
    return std::nullopt;
  }
  // An empty text skips the check because it stands for the built-in pictures. `stat` follows
  // symbolic links, so a link to a folder is accepted.
  if (!text.empty() && (::stat(text.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))) {
    *error = Refusal(rule, text) + " (there is no such folder)";
    return std::nullopt;
  }
  std::vector<BYTE> data(text.begin(), text.end());
  // The terminating zero is part of the stored string data, so even the empty folder is written as
  // one byte.
  data.push_back(0);
  return std::vector<SettingWrite>{{rule.name, REG_SZ, std::move(data)}};
}

// "90s", "5m", "2h", or a bare number of the stored unit. The largest unit that counts the
// interval exactly is kept, as the options page would show it ("120s" is 2 minutes).
std::optional<std::vector<SettingWrite>> ParseInterval(const SettingRule& rule, const std::string& text,
                                                       DWORD storedUnit, std::string* error) {
  static constexpr char kSuffixes[] = {'s', 'm', 'h'};
  const char last = text.empty() ? '\0' : static_cast<char>(std::tolower(static_cast<unsigned char>(text.back())));
  const char* suffix = std::find(std::begin(kSuffixes), std::end(kSuffixes), last);
  const bool friendly = suffix != std::end(kSuffixes);
  const std::optional<DWORD> count = ParseDword(friendly ? text.substr(0, text.size() - 1) : text);
  // The position of the suffix is the unit number: "m" is at index 1, minutes. A bare number takes
  // the stored unit, or minutes if that is not 0 to 2.
  const DWORD unit = friendly ? static_cast<DWORD>(suffix - kSuffixes) : (storedUnit <= 2 ? storedUnit : 1);
  // Dividing the limit instead of multiplying the count keeps huge numbers from wrapping round. In
  // minutes the most is 86400 / 60 = 1440, in hours 24.
  if (!count || *count > kLongestIntervalSeconds / kSecondsPerUnit[unit]) {
    *error = Refusal(rule, text) + (friendly ? "" : std::string(" (counted in ") + kUnitNames[unit] + ")");
    return std::nullopt;
  }
  // A bare number leaves "Time" as it is, so only the count is written.
  if (!friendly) return std::vector<SettingWrite>{DwordWrite(kInterval, *count)};
  DWORD seconds = *count * kSecondsPerUnit[unit];
  DWORD keptUnit = 0;
  // Tries hours, then minutes, and falls back to seconds: 7200 becomes 2 hours, 120 becomes 2
  // minutes, and 90 divides by neither and stays 90 seconds.
  for (DWORD larger = 2; larger > 0; --larger) {
    if (seconds % kSecondsPerUnit[larger] == 0 && seconds > 0) {
      keptUnit = larger;
      break;
    }
  }
  // Zero divides by every unit, so it is left out of the search and keeps the unit that was typed:
  // "0h" stores 0 hours.
  if (seconds == 0) keptUnit = unit;
  return std::vector<SettingWrite>{DwordWrite(kInterval, seconds / kSecondsPerUnit[keptUnit]),
                                   DwordWrite(kIntervalUnit, keptUnit)};
}

// The list as the transition page stores it: the count, all 160 bytes, and the transitions bit
// of "Options" on exactly when the list is not empty.
std::optional<std::vector<SettingWrite>> ParseEffects(const SettingRule& rule, const std::string& text,
                                                      DWORD storedOptions, std::string* error) {
  std::string reason;
  const std::optional<std::vector<std::uint32_t>> identifiers = ParseEffectList(text, &reason);
  if (!identifiers) {
    *error = "\"" + std::string(rule.name) + "\": " + reason;
    return std::nullopt;
  }
  std::vector<BYTE> words;
  // The unused words are written as zeros, so nothing of a longer earlier list stays behind; the
  // count tells how many words are in use.
  for (std::size_t i = 0; i < kTransitionListWords; ++i) {
    const std::vector<BYTE> word = DwordBytes(i < identifiers->size() ? (*identifiers)[i] : 0);
    words.insert(words.end(), word.begin(), word.end());
  }
  // The other option bits are carried over from the stored value: with "Options" at 3, a list
  // makes it 7, and "none" leaves it at 3. Bits above the four known ones are dropped when it is
  // written.
  const DWORD options = identifiers->empty() ? storedOptions & ~kOptionTransitions : storedOptions | kOptionTransitions;
  return std::vector<SettingWrite>{DwordWrite(kTransitionCount, static_cast<DWORD>(identifiers->size())),
                                   {kTransitionList, REG_BINARY, std::move(words)},
                                   DwordWrite(kOptions, options & 15)};
}

}  // namespace

std::vector<std::string> SettingNames() {
  std::vector<std::string> names;
  for (const SettingRule& rule : kRules) names.emplace_back(rule.name);
  return names;
}

bool IsSettingName(const std::string& name) { return RuleOf(name) != nullptr; }

std::optional<std::vector<SettingWrite>> ParseSetting(const std::string& name, const std::string& text,
                                                      DWORD storedUnit, DWORD storedOptions, std::string* error) {
  const SettingRule* rule = RuleOf(name);
  if (!rule) {
    *error = "unknown setting \"" + name + "\" (see vellora-ctl --help)";
    return std::nullopt;
  }
  switch (rule->kind) {
    case Kind::Folder:
      return ParseFolder(*rule, text, error);
    case Kind::Interval:
      return ParseInterval(*rule, text, storedUnit, error);
    case Kind::Effects:
      return ParseEffects(*rule, text, storedOptions, error);
    case Kind::Number:
      break;
  }
  const std::optional<DWORD> value = ParseDword(text);
  // Both a text that is no number and one above the rule's limit end here; the unsigned type makes
  // a lower check needless.
  if (!value || *value > rule->most) {
    *error = Refusal(*rule, text);
    return std::nullopt;
  }
  return std::vector<SettingWrite>{DwordWrite(rule->name, *value)};
}

// The effect list is chosen by name before the type is looked at; everything else goes by type and
// size. Data that fits neither a string nor a four-byte number is shown as hexadecimal digits, two
// per byte.
std::string FormatSetting(const std::string& name, const std::vector<BYTE>& data, DWORD type, DWORD transitionCount) {
  if (name == kTransitionList) {
    std::vector<std::uint32_t> identifiers;
    // Stops at the stored count or at the last whole word, whichever comes first, so a count
    // larger than the data reads nothing beyond it.
    for (std::size_t i = 0; i + 4 <= data.size() && identifiers.size() < transitionCount; i += 4) {
      // The top byte is widened to unsigned before the shift, since 0x80 or more shifted by 24
      // would not fit a signed int.
      identifiers.push_back(data[i] | (data[i + 1] << 8) | (data[i + 2] << 16) | (static_cast<std::uint32_t>(data[i + 3]) << 24));
    }
    return FormatEffectList(identifiers);
  }
  // Text ends at the first zero byte, or at the end of the data when there is none.
  if (type == REG_SZ) return std::string(data.begin(), std::find(data.begin(), data.end(), BYTE{0}));
  if (type == REG_DWORD && data.size() == 4) {
    return std::to_string(data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<DWORD>(data[3]) << 24));
  }
  std::string hex;
  char pair[3];
  for (BYTE b : data) {
    std::snprintf(pair, sizeof(pair), "%02x", b);
    hex += pair;
  }
  return hex;
}
