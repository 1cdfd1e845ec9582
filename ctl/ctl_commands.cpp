#include "ctl/ctl_commands.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "app/main_app.h"
#include "app/notch_requests.h"
#include "ctl/effect_names.h"
#include "ctl/setting_values.h"
#include "ctl/status_view.h"
#include "app/command_settings.h"
#include "platform/user/message_fields.h"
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
  const char* jsonName;  // its name in `status --json`, true when on
  const char* mutex;
  const char* onText;
  const char* offText;
};
constexpr PublishedFlag kFit{"fit", "full_size", settings_names::kFitMutex, "full size", "fit to screen"};
constexpr PublishedFlag kAutoMove{"auto move", "auto_move", settings_names::kAutoMoveMutex, "on", "off"};
constexpr PublishedFlag kTransitions{"transitions", "transitions", settings_names::kTransitionsMutex, "on", "off"};
constexpr PublishedFlag kAlwaysActive{"always active", "always_active", settings_names::kAlwaysActiveMutex, "on", "off"};
constexpr PublishedFlag kLocked{"locked", "locked", settings_names::kLockMutex, "on", "off"};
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
         "  resume           take the desktop back from another program's wallpaper\n"
         "  status [--json]  whether a show runs, its state, options, folder, picture and desktop\n"
         "  watch [--json]   one line per event (picture shown, locked, unlocked, paused, resumed,\n"
         "                   stopped) until the show ends\n\n"
         "Settings (a running show takes a change as its options' Apply does):\n"
         "  get NAME         print one setting (from the running show, else as stored)\n"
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

// The desktop's own lines (what the screen is, how frames travel, what hides them); their
// separator on the wire is a tab.
std::vector<std::string> DesktopLines() {
  std::vector<std::string> lines;
  std::string reason;
  const std::optional<std::string> text = platform::user::QueryListener("desktop-status", &reason);
  for (std::size_t start = 0; text && start < text->size();) {
    std::size_t end = text->find('\t', start);
    if (end == std::string::npos) end = text->size();
    if (end > start) lines.push_back(text->substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

int Status(bool json, std::ostream& out, std::ostream& error) {
  if (!ShowRunning()) {
    out << (json ? "{\"running\":false}\n" : "running: no\n");
    error << "vellora-ctl: no show is running\n";
    return kStatusNotRunning;
  }
  ShowStatusView status;
  for (const PublishedFlag* flag : kStatusFlags) {
    const bool on = FlagOn(*flag);
    status.flags.push_back({flag->label, flag->jsonName, on ? flag->onText : flag->offText, on});
  }
  std::string reason;
  if (const std::optional<std::string> answer = platform::user::QueryListener("status", &reason)) {
    status.fields = platform::user::DecodeFields(*answer).value_or(platform::user::MessageFields{});
  } else {
    error << "vellora-ctl: the show did not answer the status question (" << reason << ")\n";
  }
  // A show from before the question existed does not answer it: the line is left out.
  status.desktop = platform::user::QueryListener("desktop", &reason);
  status.desktopLines = DesktopLines();
  if (json) {
    PrintStatusJson(status, out);
  } else {
    PrintStatusText(status, out);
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

// The settings the running show runs with, as the registry would hold them; none when no show
// runs (or it does not tell them).
std::optional<platform::user::MessageFields> RunningSettings(std::ostream& error) {
  if (!ShowRunning()) return std::nullopt;
  std::string reason;
  const std::optional<std::string> answer = platform::user::QueryListener("settings", &reason);
  std::optional<platform::user::MessageFields> fields = answer ? platform::user::DecodeFields(*answer) : std::nullopt;
  if (!fields) error << "vellora-ctl: the running show did not tell its settings (" << reason << "); the stored ones follow\n";
  return fields;
}

// A setting as `get` and `list` print it: from the running show when one tells it, else as
// stored; empty when neither has it.
std::optional<std::string> SettingText(const std::string& name, const std::optional<platform::user::MessageFields>& running) {
  if (running) {
    const std::optional<std::string> encoded = platform::user::FieldValue(*running, name);
    const std::optional<TypedValue> value = encoded ? DecodeTypedValue(*encoded) : std::nullopt;
    if (!value) return std::nullopt;
    const std::optional<std::string> count = platform::user::FieldValue(*running, settings_names::kTransitionCount);
    const std::optional<TypedValue> countValue = count ? DecodeTypedValue(*count) : std::nullopt;
    const DWORD transitions = countValue && countValue->data.size() == 4 ? countValue->data[0] : 0;
    return FormatSetting(name, value->data, value->type, transitions);
  }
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
  std::optional<std::string> text = SettingText(name, RunningSettings(error));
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

// The running show stores the values and applies them as its options sheet's Apply does.
int ApplyToRunningShow(const std::vector<SettingWrite>& writes, std::ostream& error) {
  platform::user::MessageFields fields;
  for (const SettingWrite& write : writes) fields.emplace_back(write.name, EncodeTypedValue({write.type, write.data}));
  std::string reason;
  const std::optional<std::string> answer =
      platform::user::QueryListener("apply", platform::user::EncodeFields(fields), &reason);
  if (answer && *answer == "applied") return kDone;
  if (answer && answer->rfind("refused ", 0) == 0) {
    error << "vellora-ctl: the running show refused " << answer->substr(8) << "; nothing was stored\n";
    return kWrongArgument;
  }
  error << "vellora-ctl: the running show did not take the setting (" << (answer ? *answer : reason)
        << "); quit it and set again, or use its options\n";
  return kNoShow;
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
  if (ShowRunning()) return ApplyToRunningShow(*writes, error);
  for (const SettingWrite& write : *writes) {
    if (!Store(write)) {
      error << "vellora-ctl: \"" << write.name << "\" could not be stored\n";
      return kNoShow;
    }
  }
  return kDone;
}

int List(std::ostream& out, std::ostream& error) {
  const std::optional<platform::user::MessageFields> running = RunningSettings(error);
  for (const std::string& name : SettingNames()) {
    out << name << " = " << SettingText(name, running).value_or("(default)") << "\n";
  }
  return kDone;
}

// Takes the desktop back from another program's wallpaper, as the answer "No" would have.
int Resume(std::ostream& out, std::ostream& error) {
  std::string reason;
  const std::optional<std::string> answer = platform::user::QueryListener("resume", &reason);
  if (!answer) {
    error << "vellora-ctl: " << reason << "\n";
    return kNoShow;
  }
  out << (*answer == "resuming" ? "resuming: the other wallpaper goes and the show starts again\n"
                                : "vellora-ctl: the show is not paused for another wallpaper\n");
  return kDone;
}

// One line (or JSON object) per event until the show ends; the picture on screen first.
int Watch(bool json, std::ostream& out, std::ostream& error) {
  std::string lastEvent;
  auto print = [&](const std::string& line) {
    if (line == lastEvent) return;  // the picture told first may come again as its event
    lastEvent = line;
    if (const std::optional<platform::user::MessageFields> event = platform::user::DecodeFields(line)) {
      PrintEvent(*event, json, out);
    }
  };
  auto tellPictureOnScreen = [&] {
    std::string reason;
    const std::optional<std::string> status = platform::user::QueryListener("status", &reason);
    const std::optional<platform::user::MessageFields> fields = status ? platform::user::DecodeFields(*status) : std::nullopt;
    if (!fields || !platform::user::FieldValue(*fields, "picture")) return;
    platform::user::MessageFields shown{{"event", "shown"}};
    for (const char* name : {"picture", "effect", "place", "pictures"}) {
      shown.emplace_back(name, platform::user::FieldValue(*fields, name).value_or(""));
    }
    print(platform::user::EncodeFields(shown));
  };
  std::string reason;
  if (!platform::user::WatchListener(print, tellPictureOnScreen, &reason)) {
    error << "vellora-ctl: " << reason << "\n";
    return kNoShow;
  }
  if (lastEvent != "event=stopped") print("event=stopped");  // the show went without a word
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
  if (command == "status" || command == "watch") {
    const bool json = extra == 1 && arguments[1] == "--json";
    if (extra > 1 || (extra == 1 && !json)) return WrongUse("\"" + command + "\" takes only --json", error);
    return command == "status" ? Status(json, out, error) : Watch(json, out, error);
  }
  if (command == "resume") return extra == 0 ? Resume(out, error) : WrongUse("\"resume\" takes no argument", error);
  if (command == "list") return extra == 0 ? List(out, error) : WrongUse("\"list\" takes no argument", error);
  if (command == "effects") {
    if (extra != 0) return WrongUse("\"effects\" takes no argument", error);
    PrintEffects(out);
    return kDone;
  }
  if (command == "get") return extra == 1 ? Get(arguments[1], out, error) : WrongUse("get NAME", error);
  if (command == "set") return extra == 2 ? Set(arguments[1], arguments[2], error) : WrongUse("set NAME VALUE", error);
  return WrongUse("unknown command \"" + command + "\"", error);
}
