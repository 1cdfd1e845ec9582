#include "ctl/ctl_commands.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <optional>

#include "app/main_app.h"
#include "app/notch_requests.h"
#include "settings/settings.h"
#include "platform/kernel/kernel.h"
#include "platform/process/desktop_choice.h"
#include "platform/registry/registry.h"
#include "platform/user/message_socket.h"

namespace {

constexpr int kDone = 0;
constexpr int kWrongArgument = 1;
constexpr int kNoShow = 2;
constexpr int kStatusNotRunning = 3;

constexpr WPARAM kWheelDown = 0xFF880000;  // one notch towards the user: the next picture
constexpr WPARAM kWheelUp = 0x00780000;    // one notch away: the previous picture

struct MenuCommandName {
  const char* name;
  WPARAM code;
  const char* meaning;
};
constexpr MenuCommandName kMenuCommands[] = {
    {"auto-move", 1, "switch the automatic movement of large pictures on or off"},
    {"options", 2, "open the options dialog"},
    {"fit", 3, "fit large pictures to the screen"},
    {"full-size", 4, "show pictures at full size"},
    {"start-move", 5, "start moving the current picture by itself"},
    {"transitions", 6, "switch the transition effects on or off"},
    {"lock", 7, "lock or unlock the current picture (no more changes)"},
    {"always-active", 8, "keep moving pictures while the desktop is not active, or not"},
};

enum class ValueKind { Text, Number, Bytes };
const std::map<std::string, ValueKind>& ValueKinds() {
  using namespace settings_names;
  static const std::map<std::string, ValueKind> kinds = {
      {kFolder, ValueKind::Text},           {kInterval, ValueKind::Number},
      {kIntervalUnit, ValueKind::Number},   {kPosition, ValueKind::Number},
      {kOrder, ValueKind::Number},          {kFit, ValueKind::Number},
      {kOptions, ValueKind::Number},        {kTransitionCount, ValueKind::Number},
      {kTransitionList, ValueKind::Bytes},  {kAsked, ValueKind::Number},
      {kDisableMe, ValueKind::Number},      {kPictureIndex, ValueKind::Number},
      {kTransitionTime, ValueKind::Number},
  };
  return kinds;
}

bool ShowRunning() { return NamedMutexExists(kSingleInstanceMutex); }

void PrintHelp(std::ostream& out) {
  out << "Usage: vellora-ctl COMMAND [ARGUMENTS]\n\n"
         "Commands to a running show:\n";
  for (const MenuCommandName& command : kMenuCommands) {
    char line[128];
    std::snprintf(line, sizeof(line), "  %-16s %s\n", command.name, command.meaning);
    out << line;
  }
  out << "  next             the next picture (one wheel notch down)\n"
         "  previous         the previous picture (one wheel notch up)\n"
         "  status           whether a show runs, its options, the current picture and its desktop\n\n"
         "Settings (changing them only while no show runs):\n"
         "  get NAME         print one setting\n"
         "  set NAME VALUE   store one setting\n"
         "  list             print every setting\n\n"
         "Setting names:";
  for (const auto& [name, kind] : ValueKinds()) out << " \"" << name << "\"";
  out << "\nNumbers are decimal or 0x-hexadecimal; \"" << settings_names::kTransitionList
      << "\" is written as hexadecimal bytes.\n  --help           this text\n";
}

// Through the session's socket; where no show of this session answers there (another session
// on the same display, a key binding started without the session's runtime folder), by the
// desktop's own transport to the shows on $DISPLAY.
int Post(const char* message, WPARAM wParam, std::ostream& error) {
  std::string reason;
  if (platform::user::PostRegisteredMessage(message, wParam, 0, &reason)) return kDone;
  if (platform::process::PostToShowsOnDesktop(message, static_cast<std::uint32_t>(wParam), 0) > 0) return kDone;
  error << "vellora-ctl: " << reason << "\n";
  return kNoShow;
}

// One wheel notch, exactly as the wheel's over the desktop (the lock included). A show that
// answers the question says what the notch did: a notch that did nothing is told on standard
// output. A show that does not know the question gets the wheel message as before.
int Notch(bool next, std::ostream& out, std::ostream& error) {
  std::string reason;
  const std::optional<std::string> answer = platform::user::QueryListener(next ? "notch-next" : "notch-previous", &reason);
  if (!answer) return Post("Quorrel_Wheel", next ? kWheelDown : kWheelUp, error);
  switch (NotchEffectFromWord(*answer).value_or(NotchEffect::Stepped)) {
    case NotchEffect::Locked:
      out << "vellora-ctl: the show is locked: the picture stays\n";
      break;
    case NotchEffect::EndedMovement:
      out << "vellora-ctl: the notch ended the picture's movement: the picture stays\n";
      break;
    case NotchEffect::EndedTransition:
      out << "vellora-ctl: the notch ended the running transition: no further picture\n";
      break;
    case NotchEffect::None:
    case NotchEffect::Stepped:
      break;
  }
  return kDone;
}

int Status(std::ostream& out, std::ostream& error) {
  if (!ShowRunning()) {
    out << "running: no\n";
    error << "vellora-ctl: no show is running\n";
    return kStatusNotRunning;
  }
  using namespace settings_names;
  auto onOff = [](const char* mutex) { return NamedMutexExists(mutex) ? "on" : "off"; };
  out << "running: yes\n";
  out << "fit: " << (NamedMutexExists(kFitMutex) ? "full size" : "fit to screen") << "\n";
  out << "auto move: " << onOff(kAutoMoveMutex) << "\n";
  out << "transitions: " << onOff(kTransitionsMutex) << "\n";
  out << "always active: " << onOff(kAlwaysActiveMutex) << "\n";
  out << "locked: " << onOff(kLockMutex) << "\n";
  std::string reason;
  std::optional<std::string> picture = platform::user::QueryListener("picture", &reason);
  out << "picture: " << (picture ? *picture : "(unknown: " + reason + ")") << "\n";
  // A show from before the question existed does not answer it: the line is left out.
  if (std::optional<std::string> desktop = platform::user::QueryListener("desktop", &reason)) {
    out << "desktop: " << *desktop << "\n";
  }
  // The desktop's own lines (what the screen is, how frames travel, what hides them), indented
  // under it; their separator on the wire is a tab.
  if (std::optional<std::string> lines = platform::user::QueryListener("desktop-status", &reason)) {
    std::size_t start = 0;
    while (start < lines->size()) {
      std::size_t end = lines->find('\t', start);
      if (end == std::string::npos) end = lines->size();
      if (end > start) out << "  " << lines->substr(start, end - start) << "\n";
      start = end + 1;
    }
  }
  return kDone;
}

std::optional<std::vector<BYTE>> ReadValue(const std::string& name, DWORD* type) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, settings_names::kKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  DWORD size = 0;
  std::optional<std::vector<BYTE>> data;
  if (RegQueryValueEx(key, name.c_str(), nullptr, type, nullptr, &size) == ERROR_SUCCESS) {
    std::vector<BYTE> bytes(size);
    if (RegQueryValueEx(key, name.c_str(), nullptr, type, bytes.data(), &size) == ERROR_SUCCESS) {
      bytes.resize(size);
      data = std::move(bytes);
    }
  }
  RegCloseKey(key);
  return data;
}

std::string FormatValue(const std::vector<BYTE>& bytes, DWORD type) {
  if (type == REG_SZ) return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), BYTE{0}));
  if (type == REG_DWORD && bytes.size() == 4) {
    DWORD value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<DWORD>(bytes[3]) << 24);
    return std::to_string(value);
  }
  std::string hex;
  char pair[3];
  for (BYTE b : bytes) {
    std::snprintf(pair, sizeof(pair), "%02x", b);
    hex += pair;
  }
  return hex;
}

const ValueKind* KindOf(const std::string& name, std::ostream& error) {
  auto found = ValueKinds().find(name);
  if (found == ValueKinds().end()) {
    error << "vellora-ctl: unknown setting \"" << name << "\" (see vellora-ctl --help)\n";
    return nullptr;
  }
  return &found->second;
}

int Get(const std::string& name, std::ostream& out, std::ostream& error) {
  if (!KindOf(name, error)) return kWrongArgument;
  DWORD type = 0;
  std::optional<std::vector<BYTE>> bytes = ReadValue(name, &type);
  if (!bytes) {
    out << "\n";
    error << "vellora-ctl: \"" << name << "\" is not stored (the program uses its default)\n";
    return kDone;
  }
  out << FormatValue(*bytes, type) << "\n";
  return kDone;
}

std::optional<DWORD> ParseDword(const std::string& text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    begin += 2;
    base = 16;
  }
  DWORD value = 0;
  auto [stop, result] = std::from_chars(begin, end, value, base);
  if (result != std::errc() || stop != end || begin == end) return std::nullopt;
  return value;
}

std::optional<std::vector<BYTE>> ParseHex(const std::string& text) {
  if (text.size() % 2 != 0 || text.size() > kTransitionListBytes * 2) return std::nullopt;
  std::vector<BYTE> bytes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    BYTE value = 0;
    auto [stop, result] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
    if (result != std::errc() || stop != text.data() + i + 2) return std::nullopt;
    bytes.push_back(value);
  }
  return bytes;
}

int Set(const std::string& name, const std::string& text, std::ostream& error) {
  const ValueKind* kind = KindOf(name, error);
  if (!kind) return kWrongArgument;
  if (ShowRunning()) {
    error << "vellora-ctl: a show is running and would not see the change; quit it first or use its options\n";
    return kWrongArgument;
  }
  bool stored = false;
  switch (*kind) {
    case ValueKind::Text:
      if (text.size() >= kFolderBufferSize) {
        error << "vellora-ctl: \"" << name << "\" takes at most " << kFolderBufferSize - 1 << " bytes\n";
        return kWrongArgument;
      }
      stored = CSettings::WriteSettingString(name.c_str(), text.c_str());
      break;
    case ValueKind::Number: {
      std::optional<DWORD> value = ParseDword(text);
      if (!value) {
        error << "vellora-ctl: \"" << text << "\" is not a number from 0 to 4294967295\n";
        return kWrongArgument;
      }
      stored = CSettings::WriteSettingDword(name.c_str(), *value);
      break;
    }
    case ValueKind::Bytes: {
      std::optional<std::vector<BYTE>> bytes = ParseHex(text);
      if (!bytes) {
        error << "vellora-ctl: \"" << name << "\" takes up to " << kTransitionListBytes << " hexadecimal bytes\n";
        return kWrongArgument;
      }
      HKEY key = nullptr;
      if (RegCreateKeyEx(HKEY_CURRENT_USER, settings_names::kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                         nullptr) == ERROR_SUCCESS) {
        stored = RegSetValueEx(key, name.c_str(), 0, REG_BINARY, bytes->data(), static_cast<DWORD>(bytes->size())) ==
                 ERROR_SUCCESS;
        RegCloseKey(key);
      }
      break;
    }
  }
  if (!stored) {
    error << "vellora-ctl: \"" << name << "\" could not be stored\n";
    return kNoShow;
  }
  return kDone;
}

int List(std::ostream& out) {
  for (const auto& [name, kind] : ValueKinds()) {
    DWORD type = 0;
    std::optional<std::vector<BYTE>> bytes = ReadValue(name, &type);
    out << name << " = " << (bytes ? FormatValue(*bytes, type) : "(default)") << "\n";
  }
  return kDone;
}

int WrongUse(const std::string& text, std::ostream& error) {
  error << "vellora-ctl: " << text << " (see vellora-ctl --help)\n";
  return kWrongArgument;
}

}  // namespace

int RunCtl(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& error) {
  if (arguments.empty()) return WrongUse("a command is needed", error);
  const std::string& command = arguments[0];
  const std::size_t extra = arguments.size() - 1;
  if (command == "--help" || command == "-h" || command == "help") {
    PrintHelp(out);
    return kDone;
  }
  for (const MenuCommandName& menu : kMenuCommands) {
    if (command == menu.name) {
      if (extra != 0) return WrongUse("\"" + command + "\" takes no argument", error);
      return Post("Quorrel_Menu", menu.code, error);
    }
  }
  if (command == "next" || command == "previous") {
    if (extra != 0) return WrongUse("\"" + command + "\" takes no argument", error);
    return Notch(command == "next", out, error);
  }
  if (command == "status") return extra == 0 ? Status(out, error) : WrongUse("\"status\" takes no argument", error);
  if (command == "list") return extra == 0 ? List(out) : WrongUse("\"list\" takes no argument", error);
  if (command == "get") return extra == 1 ? Get(arguments[1], out, error) : WrongUse("get NAME", error);
  if (command == "set") return extra == 2 ? Set(arguments[1], arguments[2], error) : WrongUse("set NAME VALUE", error);
  return WrongUse("unknown command \"" + command + "\"", error);
}
