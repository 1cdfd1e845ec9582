#include "ctl/ctl_commands.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "app/main_app.h"
#include "app/notch_requests.h"
#include "ctl/effect_names.h"
#include "ctl/setting_values.h"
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
// How long a command's new state is awaited from the show.
constexpr auto kStateWait = std::chrono::seconds(2);

// An option state the running show publishes as a named mutex, as `status` words it.
struct PublishedFlag {
  const char* label;
  const char* mutex;
  const char* onText;
  const char* offText;
};
constexpr PublishedFlag kFit{"fit", settings_names::kFitMutex, "full size", "fit to screen"};
constexpr PublishedFlag kAutoMove{"auto move", settings_names::kAutoMoveMutex, "on", "off"};
constexpr PublishedFlag kTransitions{"transitions", settings_names::kTransitionsMutex, "on", "off"};
constexpr PublishedFlag kAlwaysActive{"always active", settings_names::kAlwaysActiveMutex, "on", "off"};
constexpr PublishedFlag kLocked{"locked", settings_names::kLockMutex, "on", "off"};
constexpr const PublishedFlag* kStatusFlags[] = {&kFit, &kAutoMove, &kTransitions, &kAlwaysActive, &kLocked};

// What a command does to its flag: flips it, or sets it on or off.
enum class FlagChange { Flip, On, Off };

struct MenuCommandName {
  const char* name;
  WPARAM code;
  const char* meaning;
  const PublishedFlag* flag;  // the state printed once the show took the command; null: none
  FlagChange change;
};
constexpr MenuCommandName kMenuCommands[] = {
    {"auto-move", 1, "switch the automatic movement of large pictures on or off", &kAutoMove, FlagChange::Flip},
    {"options", 2, "open the options dialog", nullptr, FlagChange::Flip},
    {"fit", 3, "fit large pictures to the screen", &kFit, FlagChange::Off},
    {"full-size", 4, "show pictures at full size", &kFit, FlagChange::On},
    {"start-move", 5, "start moving the current picture by itself", &kAutoMove, FlagChange::On},
    {"transitions", 6, "switch the transition effects on or off", &kTransitions, FlagChange::Flip},
    {"lock", 7, "lock or unlock the current picture (no more changes)", &kLocked, FlagChange::Flip},
    {"always-active", 8, "keep moving pictures while the desktop is not active, or not", &kAlwaysActive,
     FlagChange::Flip},
};

bool ShowRunning() { return NamedMutexExists(kSingleInstanceMutex); }
bool FlagOn(const PublishedFlag& flag) { return NamedMutexExists(flag.mutex); }
std::string FlagLine(const PublishedFlag& flag, bool on) {
  return std::string(flag.label) + ": " + (on ? flag.onText : flag.offText) + "\n";
}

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
         "  list             print every setting\n"
         "  effects          the transition effects by number and name\n\n"
         "Setting names:";
  for (const std::string& name : SettingNames()) out << " \"" << name << "\"";
  out << "\nNumbers are decimal or 0x-hexadecimal. \"" << settings_names::kInterval
      << "\" also takes 90s, 5m or 2h (and sets \"" << settings_names::kIntervalUnit << "\" with it); \""
      << settings_names::kTransitionList << "\" takes effect names or numbers, comma-separated "
      << "(\"Fade-in,Left Fog\" or \"5,35\").\n  --help           this text\n";
}

enum class Delivery { ToSession, ToDesktop, Failed };

// Through the session's socket; where no show of this session answers there (another session
// on the same display, a key binding started without the session's runtime folder), by the
// desktop's own transport to the shows on $DISPLAY.
Delivery Post(const char* message, WPARAM wParam, std::ostream& error) {
  std::string reason;
  if (platform::user::PostRegisteredMessage(message, wParam, 0, &reason)) return Delivery::ToSession;
  if (platform::process::PostToShowsOnDesktop(message, static_cast<std::uint32_t>(wParam), 0) > 0) {
    return Delivery::ToDesktop;
  }
  error << "vellora-ctl: " << reason << "\n";
  return Delivery::Failed;
}

// One wheel notch, exactly as the wheel's over the desktop (the lock included). A show that
// answers the question says what the notch did: a notch that did nothing is told on standard
// output. A show that does not know the question gets the wheel message as before.
int Notch(bool next, std::ostream& out, std::ostream& error) {
  std::string reason;
  const std::optional<std::string> answer = platform::user::QueryListener(next ? "notch-next" : "notch-previous", &reason);
  if (!answer) return Post("Quorrel_Wheel", next ? kWheelDown : kWheelUp, error) == Delivery::Failed ? kNoShow : kDone;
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

// Posts a menu command and prints its flag's state once the show has taken it (or, when the
// show is slow to, the state it has).
int MenuCommand(const MenuCommandName& command, std::ostream& out, std::ostream& error) {
  const bool before = command.flag && FlagOn(*command.flag);
  const Delivery delivery = Post("Quorrel_Menu", command.code, error);
  if (delivery == Delivery::Failed) return kNoShow;
  if (!command.flag || delivery != Delivery::ToSession) return kDone;
  const bool expected = command.change == FlagChange::Flip ? !before : command.change == FlagChange::On;
  const auto deadline = std::chrono::steady_clock::now() + kStateWait;
  bool now = FlagOn(*command.flag);
  while (now != expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    now = FlagOn(*command.flag);
  }
  out << FlagLine(*command.flag, now);
  return kDone;
}

int Status(std::ostream& out, std::ostream& error) {
  if (!ShowRunning()) {
    out << "running: no\n";
    error << "vellora-ctl: no show is running\n";
    return kStatusNotRunning;
  }
  out << "running: yes\n";
  for (const PublishedFlag* flag : kStatusFlags) out << FlagLine(*flag, FlagOn(*flag));
  std::string reason;
  std::optional<std::string> picture = platform::user::QueryListener("picture", &reason);
  out << "picture: " << (picture ? *picture : "(unknown: " + reason + ")") << "\n";
  // Picture files the list passed over; no line when there are none.
  if (std::optional<std::string> notShown = platform::user::QueryListener("not-shown", &reason)) {
    if (!notShown->empty()) out << "not shown: " << *notShown << "\n";
  }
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

// The stored value as `get` and `list` print it; empty when it is not stored.
std::optional<std::string> StoredText(const std::string& name) {
  DWORD type = 0;
  std::optional<std::vector<BYTE>> bytes = ReadValue(name, &type);
  if (!bytes) return std::nullopt;
  const DWORD count = CSettings::ReadSettingDword(settings_names::kTransitionCount, 0);
  return FormatSetting(name, *bytes, type, count);
}

int Get(const std::string& name, std::ostream& out, std::ostream& error) {
  if (!IsSettingName(name)) {
    error << "vellora-ctl: unknown setting \"" << name << "\" (see vellora-ctl --help)\n";
    return kWrongArgument;
  }
  std::optional<std::string> text = StoredText(name);
  if (!text) {
    out << "\n";
    error << "vellora-ctl: \"" << name << "\" is not stored (the program uses its default)\n";
    return kDone;
  }
  out << *text << "\n";
  return kDone;
}

bool Store(const SettingWrite& write) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, settings_names::kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const bool stored = RegSetValueEx(key, write.name.c_str(), 0, write.type, write.data.data(),
                                    static_cast<DWORD>(write.data.size())) == ERROR_SUCCESS;
  RegCloseKey(key);
  return stored;
}

int Set(const std::string& name, const std::string& text, std::ostream& error) {
  std::string reason;
  const std::optional<std::vector<SettingWrite>> writes =
      ParseSetting(name, text, CSettings::ReadSettingDword(settings_names::kIntervalUnit, 1),
                   CSettings::ReadSettingDword(settings_names::kOptions, 1), &reason);
  if (!writes) {
    error << "vellora-ctl: " << reason << "\n";
    return kWrongArgument;
  }
  if (ShowRunning()) {
    error << "vellora-ctl: a show is running and would not see the change; quit it first or use its options\n";
    return kWrongArgument;
  }
  for (const SettingWrite& write : *writes) {
    if (!Store(write)) {
      error << "vellora-ctl: \"" << write.name << "\" could not be stored\n";
      return kNoShow;
    }
  }
  return kDone;
}

int List(std::ostream& out) {
  for (const std::string& name : SettingNames()) out << name << " = " << StoredText(name).value_or("(default)") << "\n";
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
      return MenuCommand(menu, out, error);
    }
  }
  if (command == "next" || command == "previous") {
    if (extra != 0) return WrongUse("\"" + command + "\" takes no argument", error);
    return Notch(command == "next", out, error);
  }
  if (command == "status") return extra == 0 ? Status(out, error) : WrongUse("\"status\" takes no argument", error);
  if (command == "list") return extra == 0 ? List(out) : WrongUse("\"list\" takes no argument", error);
  if (command == "effects") {
    if (extra != 0) return WrongUse("\"effects\" takes no argument", error);
    PrintEffects(out);
    return kDone;
  }
  if (command == "get") return extra == 1 ? Get(arguments[1], out, error) : WrongUse("get NAME", error);
  if (command == "set") return extra == 2 ? Set(arguments[1], arguments[2], error) : WrongUse("set NAME VALUE", error);
  return WrongUse("unknown command \"" + command + "\"", error);
}
