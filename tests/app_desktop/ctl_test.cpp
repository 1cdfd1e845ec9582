// vellora-ctl: its commands reach a running show by name; settings are read and written when
// no show runs; wrong use and a missing show end with a clear message and a non-zero status.
#include "ctl/ctl_commands.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/desktop_session.h"
#include "app/show_report.h"
#include "app/show_status.h"
#include "ctl/json_text.h"
#include "platform/user/message_fields.h"
#include "app/main_app.h"
#include "app/messages.h"
#include "settings/settings.h"
#include "tests/app_settings/stored_values.h"
#include "platform/kernel/kernel.h"
#include "platform/user/queue_integration.h"

// Checks the command program both as the RunCtl function called in this process and as the built
// executable started as a child. A fixture wipes the stored settings first, and a RunningShow
// object makes the commands believe a show is up by holding the mutex, a session that answers
// status and a window. Menu and wheel commands arrive at that window as messages; Pump dispatches
// them and ShowProc collects them in g_received for the test to compare. Setting commands are
// checked by reading the stored values back, and JSON output is handed to python3 for parsing.
extern char** environ;

namespace {

struct Received {
  UINT message;
  WPARAM wParam;
};
// Shared by ShowProc, which appends while messages are dispatched, and the tests, which must clear
// it before a command whose messages they count.
std::vector<Received> g_received;

// Compares against the ids that SetUp registers, so it records nothing useful before that.
// Recorded messages still go on to DefWindowProc.
LRESULT ShowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == g_msgQuorrelMenu || message == g_msgQuorrelWheel) g_received.push_back({message, wParam});
  return DefWindowProc(window, message, wParam, lParam);
}

struct Outcome {
  int status;
  std::string out;
  std::string error;
};

// Output and error text stay apart here, so a test can tell on which stream a message was written;
// CtlProgram cannot do that.
Outcome RunInProcess(std::vector<std::string> arguments) {
  std::ostringstream out;
  std::ostringstream error;
  int status = RunCtl(arguments, out, error);
  return {status, out.str(), error.str()};
}

// The program itself, run from the build tree, its output read through a pipe.
Outcome CtlProgram(const std::vector<std::string>& arguments) {
  std::string program = std::string(VELLORA_TEST_BINARY_DIR) + "/../ctl/vellora-ctl";
  // posix_spawn wants mutable char pointers, so argv points into program and copies. Both must
  // stay alive and unchanged until the spawn call, and copies is complete before the first pointer
  // is taken.
  std::vector<char*> argv{program.data()};
  std::vector<std::string> copies = arguments;
  for (std::string& a : copies) argv.push_back(a.data());
  // The argument list must end with a null pointer, which is how the child finds its end.
  argv.push_back(nullptr);
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {-1, "", "no pipe"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output and standard error share one pipe, so the out field holds both in the order
  // written and the error field stays empty. Tests of the program therefore look for messages in
  // out.
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  std::string text;
  char buffer[512];
  // The loop ends when read reports end of file, which needs every write end closed; that is why
  // the parent closes its own copy before reading. Reading comes before waitpid, since a child
  // with more output than the pipe holds would otherwise block and never exit.
  for (ssize_t n; spawned == 0 && (n = ::read(pipeEnds[0], buffer, sizeof(buffer))) > 0;) text.append(buffer, n);
  ::close(pipeEnds[0]);
  int status = -1;
  if (spawned == 0) ::waitpid(pid, &status, 0);
  // A failed spawn or a child ended by a signal gives -1, which none of the tests expects as a
  // status.
  return {spawned == 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1, text, ""};
}

// Runs its full 20 rounds, at least about 40 ms, instead of stopping at the first message. A
// message that arrives late is still seen, and so is a surplus one that would break a count of
// exactly one.
void Pump() {
  MSG message;
  for (int i = 0; i < 20; ++i) {
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
    Sleep(2);
  }
}

class Ctl : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterQuorrelMessages();
    g_received.clear();
    // Each test starts from no stored settings, whatever the program's other tests stored.
    HKEY key = nullptr;
    // The key may not exist yet, and then there is nothing to delete. For the same reason the
    // result of deleting a single value is ignored.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, settings_names::kKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
      for (const char* name : {"Path of Wallpaper", "Interval", "Time", "Position", "Order", "Fit", "Options",
                               "CountOfTransitionTypes", "TransitionTypes", "Asked", "Disable Me", "PID"}) {
        RegDeleteValue(key, name);
      }
      RegCloseKey(key);
    }
  }
  // Messages still queued for this thread would otherwise be dispatched in a later test.
  void TearDown() override { platform::user::DiscardPendingMessages(); }
};

// A stand-in for the running show: the single-instance mutex, the listener and a window.
class RunningShow {
 public:
  // The member session_ is constructed before this body runs, so the session is in place before
  // the mutex announces a show.
  RunningShow() {
    instance_ = CreateMutex(nullptr, TRUE, kSingleInstanceMutex);
    // A window class can be registered once per process under a given name, while several tests
    // create a RunningShow. The function-local static makes the registration happen on the first
    // one alone.
    static bool registered = [] {
      WNDCLASS windowClass{};
      windowClass.lpfnWndProc = ShowProc;
      windowClass.lpszClassName = "CtlTestShow";
      return RegisterClass(&windowClass) != 0;
    }();
    (void)registered;
    // The window belongs to the thread that creates it, so the test thread itself must call Pump
    // to have its messages delivered.
    window_ = CreateWindowEx(0, "CtlTestShow", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  }
  ~RunningShow() {
    DestroyWindow(window_);
    CloseHandle(instance_);
    // The report is shared by the whole process and outlives this object. Without the reset the
    // next show would start with a picture already reported.
    TheShowReport().NothingShown();
  }
  // The second of five pictures, brought by Left Fog.
  static void ShowSeaView() {
    // The numbers are the place, the count and the effect: status shows them as "place: 2 of 5",
    // "pictures: 5" and, for effect 35, "Left Fog".
    TheShowReport().PictureShown(ShownPicture{"/home/me/My Pictures/sea view.jpg", 2, 5, 35, "/home/me/My Pictures"});
  }

 private:
  // Holding this handle keeps the named mutex in existence, and with it the sign that a show runs.
  HANDLE instance_;
  HWND window_;
  CDesktopSession session_{StatusOnly()};

  // Only the status question gets an answerer. A request to change a setting finds none, which is
  // what lets a test see the command refused by a running show.
  static CDesktopSession::Answerers StatusOnly() {
    CDesktopSession::Answerers answerers;
    answerers.status = [] {
      // Built anew for each question, so a picture reported after construction appears in the next
      // answer. The 5 and 1 are the interval and its unit, minutes: status prints "5m", and the
      // JSON gives 5 * 60 = 300 seconds.
      return platform::user::EncodeFields(ShowStatusFields({ShowState::Idle, false, nullptr, 5, 1, TheShowReport().Now()}));
    };
    return answerers;
  }
};

// `expression` over the JSON object `json` (as `d`), worked out by python3's json module.
std::string ParsedByPython(const std::string& json, const std::string& expression) {
  // The JSON goes through a file and not the command line, so the shell never interprets its
  // quotes or backslashes. VELLORA_TEST_HOME must be set.
  const std::string file = std::string(std::getenv("VELLORA_TEST_HOME")) + "/status.json";
  std::FILE* out = std::fopen(file.c_str(), "w");
  if (!out) return "no file";
  std::fputs(json.c_str(), out);
  std::fclose(out);
  // The expression stands between single quotes for the shell, so it may hold double quotes but no
  // single ones; the file path is unquoted and must have no spaces. Python's error text is merged
  // into the output, so a parse failure shows up in the comparison.
  const std::string command = "python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(" + expression + ")' " + file + " 2>&1";
  std::FILE* python = ::popen(command.c_str(), "r");
  if (!python) return "no python3";
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, python)) text += buffer;
  ::pclose(python);  // its status may be gone to the platform's child reaper: the text tells
  // The text keeps the newline that print adds, so expected strings end with one.
  return text;
}

TEST_F(Ctl, CommandsReachTheShowByName) {
  RunningShow show;
  struct Case {
    const char* command;
    UINT* message;
    WPARAM wParam;
  };
  // The wheel values carry a signed notch in the high word: 0xFF88 is -120, one notch down for the
  // next picture, and 0x0078 is 120, one notch up for the previous one.
  const Case cases[] = {
      {"auto-move", &g_msgQuorrelMenu, 1}, {"options", &g_msgQuorrelMenu, 2},
      {"fit", &g_msgQuorrelMenu, 3},       {"full-size", &g_msgQuorrelMenu, 4},
      {"start-move", &g_msgQuorrelMenu, 5}, {"transitions", &g_msgQuorrelMenu, 6},
      {"lock", &g_msgQuorrelMenu, 7},      {"always-active", &g_msgQuorrelMenu, 8},
      {"next", &g_msgQuorrelWheel, 0xFF880000}, {"previous", &g_msgQuorrelWheel, 0x00780000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    g_received.clear();
    Outcome outcome = RunInProcess({c.command});
    EXPECT_EQ(outcome.status, 0) << outcome.error;
    Pump();
    // Exactly one message, so a command sent twice fails too. The assertion also guards the
    // indexing below.
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].message, *c.message);
    EXPECT_EQ(g_received[0].wParam, c.wParam);
  }
}

TEST_F(Ctl, StatusTellsTheFlagsAndThePicture) {
  {
    RunningShow show;
    // This thread sits in read while the child runs and dispatches no messages, so the status
    // answer cannot depend on Pump.
    const Outcome before = CtlProgram({"status"});
    EXPECT_EQ(before.out.find("picture:"), std::string::npos) << "no picture shown yet: " << before.out;
    EXPECT_EQ(before.out.find("place:"), std::string::npos) << before.out;
    // With no picture the JSON still has the key, holding null, which Python prints as None; the
    // plain text leaves the line out instead.
    EXPECT_EQ(ParsedByPython(RunInProcess({"status", "--json"}).out, "d[\"picture\"], d[\"running\"], d[\"state\"]"),
              "None True idle\n");

    RunningShow::ShowSeaView();
    // The lock is reported from the existence of this mutex, so it must stay open until both
    // status commands have finished.
    HANDLE lock = CreateMutex(nullptr, TRUE, settings_names::kLockMutex);
    Outcome outcome = CtlProgram({"status"});
    const Outcome json = RunInProcess({"status", "--json"});
    CloseHandle(lock);
    EXPECT_EQ(outcome.status, 0) << outcome.out;
    // Each expected text ends with its newline, so "pictures: 5" cannot match a longer number such
    // as 50.
    for (const char* line : {"running: yes\n", "locked: on\n", "auto move: off\n",
                             "picture: /home/me/My Pictures/sea view.jpg\n", "place: 2 of 5\n",
                             "last effect: Left Fog\n", "folder: /home/me/My Pictures\n", "pictures: 5\n",
                             "interval: 5m\n"}) {
      EXPECT_NE(outcome.out.find(line), std::string::npos) << line << "in:\n" << outcome.out;
    }
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 1) << "one object on one line: " << json.out;
    EXPECT_EQ(ParsedByPython(json.out, "d[\"picture\"], d[\"place\"], d[\"pictures\"], d[\"effect\"], d[\"effect_number\"], "
                                       "d[\"locked\"], d[\"auto_move\"], d[\"interval_seconds\"], d[\"folder\"]"),
              "/home/me/My Pictures/sea view.jpg 2 5 Left Fog 35 True False 300 /home/me/My Pictures\n");
  }
  // The brace above has destroyed the show. Status still prints its answer, and the exit status 3
  // sets this case apart from the 2 that other commands give without a show.
  Outcome outcome = CtlProgram({"status"});
  EXPECT_EQ(outcome.status, 3);
  EXPECT_NE(outcome.out.find("running: no"), std::string::npos);
  EXPECT_EQ(ParsedByPython(RunInProcess({"status", "--json"}).out, "d[\"running\"]"), "False\n");
}

// Whatever bytes a file name holds, the JSON line parses and gives the text back (bytes that
// are no UTF-8 come back as the characters of their numbers).
TEST_F(Ctl, JsonTextAlwaysParses) {
  // The two spellings of the accented word give the same result: C3 A9 is its UTF-8 form, and a
  // lone E9 is no UTF-8 and becomes the character numbered E9.
  const struct {
    std::string text;
    const char* parsed;  // ascii() of what python3 reads
  } cases[] = {
      {"plain", "'plain'"},
      {"say \"hi\" \\ there", "'say \"hi\" \\\\ there'"},
      {"tab\tline\nend\x01", "'tab\\tline\\nend\\x01'"},
      {"caf\xc3\xa9", "'caf\\xe9'"},
      {"caf\xe9", "'caf\\xe9'"},
      {"\xed\xa0\x80", "'\\xed\\xa0\\x80'"},  // a surrogate is no UTF-8
  };
  JsonObject object;
  std::string expected;
  for (const auto& c : cases) {
    // The key is the row's index, so no entry replaces another, and Python keeps the order of the
    // object for the comparison.
    object.Text(std::to_string(&c - cases), c.text);
    expected += std::string(c.parsed) + "\n";
  }
  // ascii() escapes whatever is outside ASCII, so the output does not depend on the encoding of
  // the terminal or locale.
  EXPECT_EQ(ParsedByPython(object.Done(), "*[ascii(v) for v in d.values()], sep=chr(10)"), expected);
}

// Unlike the in-process cases, the message here crosses from another process to the window.
TEST_F(Ctl, TheProgramDrivesARunningShow) {
  RunningShow show;
  Outcome outcome = CtlProgram({"next"});
  EXPECT_EQ(outcome.status, 0) << outcome.out;
  Pump();
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].wParam, 0xFF880000u);
}

TEST_F(Ctl, NoShowAndWrongUse) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* message;
  };
  // Status 2 means no show was there to take the command, 1 means wrong use. The limits are tried
  // just past their ends: 4294967296 is 2^32, one more than a DWORD holds, 86401s is 24 hours and
  // one second, and the path is 260 bytes long. With no unit stored, the bare 100000 counts in
  // minutes, far over the 1440 of a day.
  const Case cases[] = {
      {{"next"}, 2, "no show is running"},
      {{"lock"}, 2, "no show is running"},
      {{}, 1, "a command is needed"},
      {{"jump"}, 1, "unknown command \"jump\""},
      {{"next", "2"}, 1, "takes no argument"},
      {{"get"}, 1, "get NAME"},
      {{"get", "Colour"}, 1, "unknown setting \"Colour\""},
      {{"set", "Interval", "ten"}, 1, "\"Interval\" does not take \"ten\""},
      {{"set", "Interval", "-1"}, 1, "does not take \"-1\""},
      {{"set", "Interval", "4294967296"}, 1, "does not take"},
      {{"set", "Interval", "100000"}, 1, "at most 24 hours (counted in minutes)"},
      {{"set", "Interval", "25h"}, 1, "at most 24 hours"},
      {{"set", "Interval", "86401s"}, 1, "at most 24 hours"},
      {{"set", "Time", "7"}, 1, "0 seconds, 1 minutes or 2 hours"},
      {{"set", "Position", "5"}, 1, "0 Auto, 1 Center, 2 Tile, 3 Stretch or 4 Fill"},
      {{"set", "CountOfTransitionTypes", "37"}, 1, "0 to 36"},
      {{"set", "TransitionTypes", "Fade-in,Nope"}, 1, "\"Nope\" is no effect"},
      {{"set", "TransitionTypes", "0,5"}, 1, "\"0\" is no effect"},
      {{"set", "TransitionTypes", "37"}, 1, "\"37\" is no effect"},
      {{"set", "Path of Wallpaper", "/no/such/folder"}, 1, "there is no such folder"},
      {{"set", "Path of Wallpaper", std::string(260, 'p')}, 1, "at most 259 bytes"},
  };
  for (const Case& c : cases) {
    Outcome outcome = RunInProcess(c.arguments);
    EXPECT_EQ(outcome.status, c.status) << c.message;
    EXPECT_NE(outcome.error.find(c.message), std::string::npos) << outcome.error;
  }
  // SetUp removed these values, so finding one now would mean a refused command had written it.
  // That includes the list whose first effect was valid.
  for (const char* name : {"Interval", "Time", "Position", "CountOfTransitionTypes", "TransitionTypes", "Path of Wallpaper"}) {
    EXPECT_FALSE(ReadStored(HKEY_CURRENT_USER, settings_names::kKey, name)) << name << ": nothing refused is stored";
  }
  Outcome help = CtlProgram({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* name : {"auto-move", "options", "fit", "full-size", "start-move", "transitions", "lock",
                           "always-active", "next", "previous", "status", "get NAME", "set NAME VALUE",
                           "\"Path of Wallpaper\"", "\"Disable Me\""}) {
    EXPECT_NE(help.out.find(name), std::string::npos) << name;
  }
}

TEST_F(Ctl, SettingsAreStoredWhileNoShowRuns) {
  EXPECT_EQ(RunInProcess({"set", "Interval", "45"}).status, 0);
  // The folder name has a space, which must survive storing and reading. The folder has to exist,
  // because the command refuses a missing one.
  const std::string pictures = std::string(std::getenv("VELLORA_TEST_HOME")) + "/My Pictures";
  std::filesystem::create_directories(pictures);
  EXPECT_EQ(RunInProcess({"set", "Path of Wallpaper", pictures}).status, 0);
  EXPECT_EQ(RunInProcess({"get", "Interval"}).out, "45\n");
  // Read through the settings class with a default of 0, so 45 can come only from the stored
  // value.
  EXPECT_EQ(CSettings::ReadSettingDword("Interval", 0), 45u);
  EXPECT_EQ(RunInProcess({"get", "Path of Wallpaper"}).out, pictures + "\n");
  // Hexadecimal input is accepted, and the listing shows the number in decimal.
  EXPECT_EQ(RunInProcess({"set", "Fit", "0x1"}).status, 0);
  EXPECT_NE(RunInProcess({"list"}).out.find("Fit = 1\n"), std::string::npos);

  // A show that does not take settings keeps them as they are, and says so.
  RunningShow show;
  // The session answers status alone, so the change is refused with 2, and the command must not
  // fall back to writing the store itself.
  Outcome refused = RunInProcess({"set", "Interval", "5"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.error.find("the running show did not take the setting"), std::string::npos) << refused.error;
  EXPECT_EQ(CSettings::ReadSettingDword("Interval", 0), 45u);
  EXPECT_EQ(RunInProcess({"get", "Interval"}).out, "45\n") << "reading is always allowed";
}

// Effects by name or number, in any order and letter case; stored as the transition page
// stores its ticked items (in list order, the count beside them, the transitions bit on).
TEST_F(Ctl, EffectsAreSetAndShownByName) {
  const Outcome effects = RunInProcess({"effects"});
  EXPECT_EQ(std::count(effects.out.begin(), effects.out.end(), '\n'), 36);
  EXPECT_NE(effects.out.find(" 5  Fade-in\n"), std::string::npos) << effects.out;
  EXPECT_NE(effects.out.find("35  Left Fog\n"), std::string::npos) << effects.out;

  // The bytes are the first three little-endian 32-bit numbers of the stored list. In the third
  // row Fade-in is given by name and again as 5 but is stored once, and the order becomes 1, 5,
  // 35.
  const struct {
    const char* given;
    const char* shown;
    std::vector<BYTE> firstWords;
  } cases[] = {
      {"Fade-in,Left Fog", "Fade-in,Left Fog", {5, 0, 0, 0, 35, 0, 0, 0, 0, 0, 0, 0}},
      {"35,5", "Fade-in,Left Fog", {5, 0, 0, 0, 35, 0, 0, 0, 0, 0, 0, 0}},
      {" left fog , 1,FADE-IN,5", "Sliding from Left,Fade-in,Left Fog", {1, 0, 0, 0, 5, 0, 0, 0, 35, 0, 0, 0}},
      {"none", "none", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    ASSERT_EQ(RunInProcess({"set", "TransitionTypes", c.given}).status, 0);
    EXPECT_EQ(RunInProcess({"get", "TransitionTypes"}).out, std::string(c.shown) + "\n");
    const std::optional<StoredValue> stored = ReadStored(HKEY_CURRENT_USER, settings_names::kKey, "TransitionTypes");
    ASSERT_TRUE(stored);
    // The stored block has its full size however few effects are chosen, even for "none".
    ASSERT_EQ(stored->data.size(), kTransitionListBytes);
    EXPECT_EQ(std::vector<BYTE>(stored->data.begin(), stored->data.begin() + 12), c.firstWords);
    const bool some = std::string(c.shown) != "none";
    // The rows before "none" leave the transitions bit on, so the last row shows that an empty
    // choice clears it.
    EXPECT_EQ(CSettings::ReadSettingDword("Options", 0) & kOptionTransitions, some ? kOptionTransitions : 0u);
  }
}

// "Interval" in friendly forms stores the interval and its unit together, in the largest unit
// that counts it exactly; a bare number counts in the stored unit.
TEST_F(Ctl, IntervalsInFriendlyForms) {
  // The order of the rows matters, since the last one relies on the unit stored by "24h". 120s is
  // exactly 2 minutes and is stored so, while 90s and 90m do not divide by 60 and keep their unit.
  const struct {
    const char* given;
    DWORD interval;
    DWORD unit;
  } cases[] = {
      {"90s", 90, 0}, {"120s", 2, 1}, {"5m", 5, 1}, {"90m", 90, 1}, {"2h", 2, 2}, {"0s", 0, 0}, {"24h", 24, 2},
      {"7", 7, 2},  // hours, as the last form left the unit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    ASSERT_EQ(RunInProcess({"set", "Interval", c.given}).status, 0);
    // The default 99 matches no row, so a value that was not stored fails the check.
    EXPECT_EQ(CSettings::ReadSettingDword("Interval", 99), c.interval);
    EXPECT_EQ(CSettings::ReadSettingDword("Time", 99), c.unit);
  }
}

}  // namespace
