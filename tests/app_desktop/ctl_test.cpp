// vellora-ctl: its commands reach a running show by name; settings are read and written when
// no show runs; wrong use and a missing show end with a clear message and a non-zero status.
#include "ctl/ctl_commands.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "app/desktop_session.h"
#include "app/main_app.h"
#include "app/messages.h"
#include "settings/settings.h"
#include "platform/kernel/kernel.h"
#include "platform/user/queue_integration.h"

extern char** environ;

namespace {

struct Received {
  UINT message;
  WPARAM wParam;
};
std::vector<Received> g_received;

LRESULT ShowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == g_msgQuorrelMenu || message == g_msgQuorrelWheel) g_received.push_back({message, wParam});
  return DefWindowProc(window, message, wParam, lParam);
}

struct Outcome {
  int status;
  std::string out;
  std::string error;
};

Outcome RunInProcess(std::vector<std::string> arguments) {
  std::ostringstream out;
  std::ostringstream error;
  int status = RunCtl(arguments, out, error);
  return {status, out.str(), error.str()};
}

// The program itself, run from the build tree, its output read through a pipe.
Outcome CtlProgram(const std::vector<std::string>& arguments) {
  std::string program = std::string(VELLORA_TEST_BINARY_DIR) + "/../ctl/vellora-ctl";
  std::vector<char*> argv{program.data()};
  std::vector<std::string> copies = arguments;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {-1, "", "no pipe"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; spawned == 0 && (n = ::read(pipeEnds[0], buffer, sizeof(buffer))) > 0;) text.append(buffer, n);
  ::close(pipeEnds[0]);
  int status = -1;
  if (spawned == 0) ::waitpid(pid, &status, 0);
  return {spawned == 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1, text, ""};
}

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
  }
  void TearDown() override { platform::user::DiscardPendingMessages(); }
};

// A stand-in for the running show: the single-instance mutex, the listener and a window.
class RunningShow {
 public:
  RunningShow() {
    instance_ = CreateMutex(nullptr, TRUE, kSingleInstanceMutex);
    static bool registered = [] {
      WNDCLASS windowClass{};
      windowClass.lpfnWndProc = ShowProc;
      windowClass.lpszClassName = "CtlTestShow";
      return RegisterClass(&windowClass) != 0;
    }();
    (void)registered;
    window_ = CreateWindowEx(0, "CtlTestShow", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    PublishCurrentPicture("/home/me/My Pictures/sea view.jpg");
  }
  ~RunningShow() {
    DestroyWindow(window_);
    CloseHandle(instance_);
    PublishCurrentPicture("");
  }

 private:
  HANDLE instance_;
  HWND window_;
  CDesktopSession session_;
};

TEST_F(Ctl, CommandsReachTheShowByName) {
  RunningShow show;
  struct Case {
    const char* command;
    UINT* message;
    WPARAM wParam;
  };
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
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].message, *c.message);
    EXPECT_EQ(g_received[0].wParam, c.wParam);
  }
}

TEST_F(Ctl, StatusTellsTheFlagsAndThePicture) {
  {
    RunningShow show;
    HANDLE lock = CreateMutex(nullptr, TRUE, settings_names::kLockMutex);
    Outcome outcome = CtlProgram({"status"});
    CloseHandle(lock);
    EXPECT_EQ(outcome.status, 0) << outcome.out;
    EXPECT_NE(outcome.out.find("running: yes"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("locked: on"), std::string::npos);
    EXPECT_NE(outcome.out.find("auto move: off"), std::string::npos);
    EXPECT_NE(outcome.out.find("picture: /home/me/My Pictures/sea view.jpg"), std::string::npos);
  }
  Outcome outcome = CtlProgram({"status"});
  EXPECT_EQ(outcome.status, 3);
  EXPECT_NE(outcome.out.find("running: no"), std::string::npos);
}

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
  const Case cases[] = {
      {{"next"}, 2, "no show is running"},
      {{"lock"}, 2, "no show is running"},
      {{}, 1, "a command is needed"},
      {{"jump"}, 1, "unknown command \"jump\""},
      {{"next", "2"}, 1, "takes no argument"},
      {{"get"}, 1, "get NAME"},
      {{"get", "Colour"}, 1, "unknown setting \"Colour\""},
      {{"set", "Interval", "ten"}, 1, "is not a number"},
      {{"set", "Interval", "-1"}, 1, "is not a number"},
      {{"set", "Interval", "4294967296"}, 1, "is not a number"},
      {{"set", "TransitionTypes", "abc"}, 1, "hexadecimal bytes"},
      {{"set", "Path of Wallpaper", std::string(260, 'p')}, 1, "at most 259 bytes"},
  };
  for (const Case& c : cases) {
    Outcome outcome = RunInProcess(c.arguments);
    EXPECT_EQ(outcome.status, c.status) << c.message;
    EXPECT_NE(outcome.error.find(c.message), std::string::npos) << outcome.error;
  }
  Outcome help = CtlProgram({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* name : {"auto-move", "options", "fit", "full-size", "start-move", "transitions", "lock",
                           "always-active", "next", "previous", "status", "get NAME", "set NAME VALUE",
                           "\"Path of Wallpaper\"", "\"Disable Me\""}) {
    EXPECT_NE(help.out.find(name), std::string::npos) << name;
  }
}

TEST_F(Ctl, SettingsAreWrittenOnlyWhileNoShowRuns) {
  EXPECT_EQ(RunInProcess({"set", "Interval", "45"}).status, 0);
  EXPECT_EQ(RunInProcess({"set", "Path of Wallpaper", "/home/me/My Pictures"}).status, 0);
  EXPECT_EQ(RunInProcess({"set", "TransitionTypes", "0100000002000000"}).status, 0);
  EXPECT_EQ(RunInProcess({"get", "Interval"}).out, "45\n");
  EXPECT_EQ(CSettings::ReadSettingDword("Interval", 0), 45u);
  EXPECT_EQ(RunInProcess({"get", "Path of Wallpaper"}).out, "/home/me/My Pictures\n");
  EXPECT_EQ(RunInProcess({"get", "TransitionTypes"}).out, "0100000002000000\n");
  EXPECT_EQ(RunInProcess({"set", "Fit", "0x1"}).status, 0);
  EXPECT_NE(RunInProcess({"list"}).out.find("Fit = 1\n"), std::string::npos);

  RunningShow show;
  Outcome refused = RunInProcess({"set", "Interval", "5"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.error.find("a show is running"), std::string::npos);
  EXPECT_EQ(RunInProcess({"get", "Interval"}).out, "45\n") << "reading is always allowed";
}

}  // namespace
