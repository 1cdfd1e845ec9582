// vellora-ctl against the real program: a `vellora` process on the virtual desktop with a small
// picture folder, driven and asked from the terminal tool, then ended by SIGTERM as a Linux
// program is.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/wallpaper_watcher.h"
#include "platform/shell/shell.h"
#include "settings/settings.h"
#include "tests/engine_wallpaper/wallpaper_scene.h"
#include "tests/support/child_process.h"

namespace {

struct Outcome {
  int status;
  std::string out;
};

// Spawns `program` with `arguments` and the test's environment plus `extraEnvironment`.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
            const std::vector<std::string>& extraEnvironment, int outputFd) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  testsupport::ChildOptions options;  // tied to the test program: it ends when the test does
  options.environment = {"DISPLAY="};
  options.environment.insert(options.environment.end(), extraEnvironment.begin(), extraEnvironment.end());
  options.input = testsupport::kInheritStream;
  options.output = outputFd >= 0 ? outputFd : testsupport::kInheritStream;
  return testsupport::StartTiedChild(argv, options);
}

Outcome Ctl(const std::vector<std::string>& arguments) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {-1, "no pipe"};
  const pid_t pid = Spawn(std::string(VELLORA_TEST_BINARY_DIR) + "/../ctl/vellora-ctl", arguments, {}, pipeEnds[1]);
  ::close(pipeEnds[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; pid > 0 && (n = ::read(pipeEnds[0], buffer, sizeof(buffer))) > 0;) text.append(buffer, n);
  ::close(pipeEnds[0]);
  int status = -1;
  if (pid > 0) ::waitpid(pid, &status, 0);
  return {pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

// The value after "name: " in a status text, or "" when the line is missing.
std::string Field(const std::string& text, const std::string& name) {
  const std::string key = name + ": ";
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return "";
  const std::size_t end = text.find('\n', at);
  return text.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
}

bool WaitUntil(const std::function<bool()>& done, int realMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// Waits (bounded) for the process to end; its exit status, or -1 when it did not end.
int WaitForExit(pid_t pid, int realMs) {
  int status = 0;
  const bool ended = WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, realMs);
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The picture on screen once it has stayed the same for a second (at most 20 s).
std::string StablePicture() {
  std::string last = Field(Ctl({"status"}).out, "picture");
  auto since = std::chrono::steady_clock::now();
  const auto deadline = since + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline && std::chrono::steady_clock::now() - since < std::chrono::seconds(1)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string now = Field(Ctl({"status"}).out, "picture");
    if (now != last) since = std::chrono::steady_clock::now();
    last = now;
  }
  return last;
}

TEST(CtlDrivesProgram, StatusNextAndLockReachTheRunningShow) {
  const char* home = ::getenv("VELLORA_TEST_HOME");
  const std::filesystem::path folder =
      std::filesystem::path(home ? home : "/tmp") / ("ctl-show-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
    wallpapertest::WriteBmp24(folder / name, 40, 30, [](int, int) { return RGB(90, 30, 160); });
  }
  ASSERT_TRUE(CSettings::WriteSettingString(settings_names::kFolder, folder.c_str()));
  ASSERT_TRUE(CSettings::WriteSettingDword(settings_names::kInterval, 5));
  ASSERT_TRUE(CSettings::WriteSettingDword(settings_names::kIntervalUnit, 2));  // hours
  ASSERT_TRUE(CSettings::WriteSettingDword(settings_names::kPictureIndex, 0));

  const pid_t show = Spawn(std::string(VELLORA_TEST_BINARY_DIR) + "/../vellora", {}, {"VELLORA_DESKTOP=virtual"}, -1);
  ASSERT_GT(show, 0);
  Outcome status;
  const bool showing = WaitUntil(
      [&] {
        status = Ctl({"status"});
        return status.status == 0 && Field(status.out, "picture").rfind(folder.string(), 0) == 0;
      },
      30000);
  EXPECT_TRUE(showing) << status.out;
  if (showing) {
    EXPECT_EQ(Field(status.out, "running"), "yes");
    EXPECT_EQ(Field(status.out, "locked"), "off");
    EXPECT_EQ(Field(status.out, "desktop"), "virtual");
    const std::string first = StablePicture();

    // A notch during the first picture's change only cuts it short: notch until one steps.
    std::string now;
    EXPECT_TRUE(WaitUntil(
        [&] {
          EXPECT_EQ(Ctl({"next"}).status, 0);
          return WaitUntil([&] { return (now = Field(Ctl({"status"}).out, "picture")) != first; }, 2000);
        },
        20000))
        << "another picture after " << first;
    const std::string second = StablePicture();

    const Outcome lock = Ctl({"lock"});
    EXPECT_EQ(lock.status, 0);
    EXPECT_EQ(lock.out, "locked: on\n") << "the toggle says the state it left";
    EXPECT_EQ(Field(Ctl({"status"}).out, "locked"), "on");
    // Locked, a notch changes nothing, and says so.
    const Outcome locked = Ctl({"next"});
    EXPECT_EQ(locked.status, 0);
    EXPECT_NE(locked.out.find("the show is locked"), std::string::npos) << locked.out;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(Field(Ctl({"status"}).out, "picture"), second);
  }

  ::kill(show, SIGTERM);
  EXPECT_EQ(WaitForExit(show, 20000), 0) << "SIGTERM ends the show as Quit does";
  const Outcome after = Ctl({"status"});
  EXPECT_NE(after.status, 0);
  EXPECT_EQ(Field(after.out, "running"), "no");
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// `vellora-ctl watch` running beside the test, its standard output read as it comes.
class Watcher {
 public:
  explicit Watcher(const std::vector<std::string>& arguments) {
    if (::pipe(ends_) != 0) return;
    pid_ = Spawn(std::string(VELLORA_TEST_BINARY_DIR) + "/../ctl/vellora-ctl", arguments, {}, ends_[1]);
    ::close(ends_[1]);
  }
  ~Watcher() {
    if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) ::kill(pid_, SIGKILL);
    ::close(ends_[0]);
  }
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;
  // Everything it printed so far.
  const std::string& Text() {
    char buffer[512];
    pollfd wait{ends_[0], POLLIN, 0};
    while (::poll(&wait, 1, 0) == 1 && (wait.revents & POLLIN)) {
      const ssize_t n = ::read(ends_[0], buffer, sizeof buffer);
      if (n <= 0) break;
      text_.append(buffer, static_cast<std::size_t>(n));
    }
    return text_;
  }
  std::size_t Count(const std::string& start) {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = Text().find(start, at)) != std::string::npos; ++at) {
      if (at == 0 || text_[at - 1] == '\n') ++count;
    }
    return count;
  }
  pid_t Pid() const { return pid_; }

 private:
  int ends_[2] = {-1, -1};
  pid_t pid_ = -1;
  std::string text_;
};

std::filesystem::path PictureFolder(const std::string& name, std::initializer_list<const char*> files) {
  const char* home = ::getenv("VELLORA_TEST_HOME");
  const std::filesystem::path folder = std::filesystem::path(home ? home : "/tmp") / (name + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (const char* file : files) {
    wallpapertest::WriteBmp24(folder / file, 40, 30, [](int, int) { return RGB(20, 130, 60); });
  }
  return folder;
}

bool StartsWith(const std::string& text, const std::filesystem::path& folder) { return text.rfind(folder.string() + "/", 0) == 0; }

// A running show steered from the command line: a new folder applied as the options' Apply
// would, the events of three changes at a 1 s interval followed by `watch`, a pause for
// another program's wallpaper and `resume`, and the watch's end with the show.
TEST(CtlDrivesProgram, SetWatchAndResumeOnARunningShow) {
  const std::filesystem::path first = PictureFolder("ctl-first-", {"a.bmp", "b.bmp"});
  const std::filesystem::path second = PictureFolder("ctl-second-", {"c.bmp", "d.bmp", "e.bmp"});
  ASSERT_EQ(Ctl({"set", "Path of Wallpaper", first.string()}).status, 0);
  ASSERT_EQ(Ctl({"set", "Interval", "1s"}).status, 0);
  ASSERT_EQ(Ctl({"set", "TransitionTypes", "16"}).status, 0);  // Horazontal Line, a quick one
  ASSERT_EQ(Ctl({"set", "Asked", "1"}).status, 0);
  ASSERT_EQ(Ctl({"set", "Disable Me", "1"}).status, 0);  // another wallpaper stops the show
  platform::shell::SetDesktopWallpaper("");

  const pid_t show = Spawn(std::string(VELLORA_TEST_BINARY_DIR) + "/../vellora", {}, {"VELLORA_DESKTOP=virtual"}, -1);
  ASSERT_GT(show, 0);
  ASSERT_TRUE(WaitUntil([] { return Ctl({"status"}).out.find("\nstate: ") != std::string::npos; }, 30000))
      << "the show answers";
  Watcher watcher({"watch"});
  Watcher jsonWatcher({"watch", "--json"});
  EXPECT_TRUE(WaitUntil([&] { return StartsWith(Field(Ctl({"status"}).out, "picture"), first); }, 60000));

  const Outcome set = Ctl({"set", "Path of Wallpaper", second.string()});
  EXPECT_EQ(set.status, 0) << set.out;
  EXPECT_EQ(Ctl({"get", "Path of Wallpaper"}).out, second.string() + "\n") << "from the running show";
  EXPECT_TRUE(WaitUntil([&] { return StartsWith(Field(Ctl({"status"}).out, "picture"), second); }, 60000))
      << "the next picture comes from the new folder";
  Outcome status = Ctl({"status"});
  EXPECT_EQ(Field(status.out, "folder"), second.string());
  EXPECT_EQ(Field(status.out, "pictures"), "3");
  EXPECT_EQ(Field(status.out, "interval"), "1s");

  EXPECT_TRUE(WaitUntil([&] { return watcher.Count("shown: ") >= 3 && jsonWatcher.Count("{\"event\":\"shown\"") >= 3; },
                        60000))
      << watcher.Text();
  {
    std::istringstream lines(watcher.Text());
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("shown: ", 0) == 0) {
        EXPECT_NE(line.find("(effect: Horazontal Line, "), std::string::npos) << line;
      }
    }
  }

  // Effects by name on the running show: a later picture comes with the new one; a name that
  // is no effect's is refused and changes nothing.
  const Outcome unknown = Ctl({"set", "TransitionTypes", "Vertical Line,Nope"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(Ctl({"get", "TransitionTypes"}).out, "Horazontal Line\n");
  EXPECT_EQ(Ctl({"set", "TransitionTypes", "vertical line"}).status, 0);
  EXPECT_EQ(Ctl({"get", "TransitionTypes"}).out, "Vertical Line\n");
  EXPECT_TRUE(WaitUntil([&] { return watcher.Text().find("(effect: Vertical Line") != std::string::npos; }, 60000))
      << watcher.Text();

  // Another program's wallpaper: the show stops (the remembered answer is Yes) until resumed.
  platform::shell::SetDesktopWallpaper("/pictures/someone-else.png");
  EXPECT_TRUE(WaitUntil([&] { return Field(Ctl({"status"}).out, "state") == "paused for another wallpaper"; }, 60000));
  status = Ctl({"status"});
  EXPECT_EQ(status.out.find("picture:"), std::string::npos) << "nothing of ours is on screen: " << status.out;
  const Outcome resume = Ctl({"resume"});
  EXPECT_EQ(resume.status, 0);
  EXPECT_EQ(resume.out.rfind("resuming", 0), 0u) << resume.out;
  EXPECT_TRUE(WaitUntil([&] { return StartsWith(Field(Ctl({"status"}).out, "picture"), second); }, 60000));
  EXPECT_FALSE(HasOtherWallpaper()) << "taken back as the answer No would have";
  EXPECT_NE(watcher.Text().find("\npaused for another wallpaper\nresumed\n"), std::string::npos) << watcher.Text();

  ::kill(show, SIGTERM);
  EXPECT_EQ(WaitForExit(show, 20000), 0);
  EXPECT_EQ(WaitForExit(watcher.Pid(), 10000), 0) << "the watch ends with the show";
  EXPECT_EQ(WaitForExit(jsonWatcher.Pid(), 10000), 0);
  const std::string& text = watcher.Text();
  EXPECT_EQ(text.substr(text.size() - 8), "stopped\n") << text;
  EXPECT_NE(jsonWatcher.Text().find("{\"event\":\"stopped\"}\n"), std::string::npos) << jsonWatcher.Text();
  std::error_code ignored;
  std::filesystem::remove_all(first, ignored);
  std::filesystem::remove_all(second, ignored);
}

}  // namespace
