// vellora-ctl against the real program: a `vellora` process on the virtual desktop with a small
// picture folder, driven and asked from the terminal tool, then ended by SIGTERM as a Linux
// program is.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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

}  // namespace
