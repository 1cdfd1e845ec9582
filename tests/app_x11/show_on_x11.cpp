// GoogleTest before the X headers, whose macros (None, Bool) its templates would meet.
#include <gtest/gtest.h>

#include "tests/app_x11/show_on_x11.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/extensions/XTest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "settings/settings.h"
#include "tests/platform_x11/x11_fixture.h"

extern char** environ;

namespace x11show {
namespace {

std::string ProgramPath(const std::string& relative) { return std::string(VELLORA_TEST_BINARY_DIR) + "/../" + relative; }

// The test's environment with `overrides` (NAME=value) replacing or adding entries, the last
// override of a name winning; "NAME=" removes NAME.
std::vector<std::string> Environment(const std::vector<std::string>& overrides) {
  std::map<std::string, std::string> chosen;  // name -> its last override
  for (const std::string& o : overrides) chosen[o.substr(0, o.find('='))] = o;
  std::vector<std::string> result;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text(*entry);
    if (!chosen.count(text.substr(0, text.find('=')))) result.push_back(text);
  }
  for (const auto& [name, entry] : chosen) {
    if (entry.size() > name.size() + 1) result.push_back(entry);
  }
  return result;
}

pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment, int outputFd) {
  std::vector<std::string> argumentCopies{program};
  argumentCopies.insert(argumentCopies.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : argumentCopies) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> environmentCopies = environment;
  std::vector<char*> envp;
  for (std::string& e : environmentCopies) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (outputFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
  }
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

// The child's exit status once it ended (bounded); -1 when it had to be killed.
int WaitForExit(pid_t pid, int limitMs) {
  int status = 0;
  if (!WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, limitMs)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, int limitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string Field(const std::string& text, const std::string& name) {
  const std::string key = name + ": ";
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    if (at != 0 && text[at - 1] != '\n' && text[at - 1] != ' ') continue;
    const std::size_t end = text.find('\n', at);
    return text.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
  }
  return "";
}

void ShowOnX11::StartServer(const std::string& screen) {
  server_ = x11_test::XvfbServer::Start(screen);
  if (!server_) GTEST_SKIP() << "Xvfb is not available";
  probe_ = platform::x11::XConnection::Open(server_->display());
  ASSERT_TRUE(probe_) << "cannot connect to " << server_->display();
  static int count = 0;
  const char* home = ::getenv("VELLORA_TEST_HOME");
  const std::filesystem::path base(home ? home : "/tmp");
  folder_ = base / ("x11-show-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
  std::filesystem::create_directories(folder_);
  log_ = folder_.string() + ".log";
}

std::string ShowOnX11::AddPicture(const std::string& name, int width, int height, const testsupport::ColourAt& colour) {
  const std::filesystem::path path = folder_ / name;
  testsupport::WriteBmp24(path, width, height, colour);
  return path.string();
}

std::string ShowOnX11::AddSolidPicture(const std::string& name, int width, int height, std::uint32_t rgb) {
  const COLORREF colour = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  return AddPicture(name, width, height, [colour](int, int) { return colour; });
}

void ShowOnX11::StartShow(const ShowSettings& settings, const std::vector<std::string>& environment) {
  using namespace settings_names;
  ASSERT_TRUE(CSettings::WriteSettingString(kFolder, folder_.c_str()));
  ASSERT_TRUE(CSettings::WriteSettingDword(kInterval, 5));
  ASSERT_TRUE(CSettings::WriteSettingDword(kIntervalUnit, 2));  // hours: nothing changes by itself
  ASSERT_TRUE(CSettings::WriteSettingDword(kPictureIndex, 0));
  ASSERT_TRUE(CSettings::WriteSettingDword(kOrder, 0));
  ASSERT_TRUE(CSettings::WriteSettingDword(kPosition, 1));
  ASSERT_TRUE(CSettings::WriteSettingDword(kFit, settings.fit));
  ASSERT_TRUE(CSettings::WriteSettingDword(kOptions, settings.options));
  ASSERT_TRUE(CSettings::WriteSettingDword(kAsked, settings.rememberedAnswer >= 0 ? 1 : 0));
  ASSERT_TRUE(CSettings::WriteSettingDword(kDisableMe, settings.rememberedAnswer == 1 ? 1 : 0));
  if (!settings.transitions.empty()) {
    bool ticked[kTransitionListWords] = {};
    for (std::uint32_t type : settings.transitions) ticked[type - 1] = true;
    CSettings record;
    ASSERT_TRUE(record.SaveTransitionList(ticked));
  }
  const int output = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(output, 0);
  std::vector<std::string> overrides{"DISPLAY=" + server_->display(), "VELLORA_DESKTOP=x11"};
  overrides.insert(overrides.end(), environment.begin(), environment.end());
  show_ = Spawn(ProgramPath("vellora"), {}, Environment(overrides), output);
  ::close(output);
  ASSERT_GT(show_, 0) << "vellora did not start";
}

CtlOutcome ShowOnX11::Ctl(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return {};
  std::vector<std::string> overrides{"DISPLAY=" + (server_ ? server_->display() : std::string())};
  overrides.insert(overrides.end(), environment.begin(), environment.end());
  const pid_t pid = Spawn(ProgramPath("ctl/vellora-ctl"), arguments, Environment(overrides), ends[1]);
  ::close(ends[1]);
  CtlOutcome outcome;
  char buffer[512];
  for (ssize_t n; pid > 0 && (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) outcome.out.append(buffer, n);
  ::close(ends[0]);
  if (pid > 0) outcome.status = WaitForExit(pid, 10000);
  return outcome;
}

std::string ShowOnX11::PictureOnShow() {
  const CtlOutcome status = Ctl({"status"});
  return status.status == 0 ? Field(status.out, "picture") : "";
}

std::string ShowOnX11::WaitForPictureAtRest(int limitMs, int stillMs) {
  std::string picture;
  platform::ddraw::XrgbImage last = Capture();
  auto stillSince = std::chrono::steady_clock::now();
  const bool settled = WaitUntil(
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        platform::ddraw::XrgbImage now = Capture();
        if (now.pixels != last.pixels) {
          last = std::move(now);
          stillSince = std::chrono::steady_clock::now();
          return false;
        }
        if (std::chrono::steady_clock::now() - stillSince < std::chrono::milliseconds(stillMs)) return false;
        // Every test picture covers the middle of the screen, none in black: black there is the
        // screen before a picture (or a pause in its coming).
        const std::size_t middle = static_cast<std::size_t>(last.height / 2) * last.width + last.width / 2;
        if (last.pixels.empty() || last.pixels[middle] == 0) return false;
        picture = PictureOnShow();
        return picture.rfind(folder_.string(), 0) == 0;
      },
      limitMs);
  return settled ? picture : "";
}

int ShowOnX11::EndShow() {
  if (show_ <= 0) return 0;
  ::kill(show_, SIGTERM);
  const int status = WaitForExit(show_, 20000);
  show_ = -1;
  return status;
}

std::string ShowOnX11::ShowLog() const {
  std::ifstream in(log_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void ShowOnX11::TearDown() {
  if (show_ > 0) {
    EXPECT_EQ(EndShow(), 0) << "SIGTERM ends the show as Quit does";
  }
  if (HasFailure()) std::cerr << "--- vellora's output ---\n" << ShowLog() << "---\n";
  probe_.reset();
  server_.reset();
  std::error_code ignored;
  if (!folder_.empty()) {
    std::filesystem::remove_all(folder_, ignored);
    std::filesystem::remove(log_, ignored);
  }
}

platform::ddraw::XrgbImage ShowOnX11::Capture() { return x11_test::CaptureRoot(*probe_); }

std::uint32_t ShowOnX11::Pixel(int x, int y) { return x11_test::PixelOnScreen(*probe_, x, y); }

void ShowOnX11::MovePointer(int x, int y) {
  XTestFakeMotionEvent(probe_->display(), -1, x, y, CurrentTime);
  XSync(probe_->display(), False);
}

void ShowOnX11::TurnWheel(unsigned button) {
  XTestFakeButtonEvent(probe_->display(), button, True, CurrentTime);
  XTestFakeButtonEvent(probe_->display(), button, False, CurrentTime);
  XSync(probe_->display(), False);
}

void ShowOnX11::PressKey(KeySym key) {
  const KeyCode code = XKeysymToKeycode(probe_->display(), key);
  XTestFakeKeyEvent(probe_->display(), code, True, CurrentTime);
  XTestFakeKeyEvent(probe_->display(), code, False, CurrentTime);
  XSync(probe_->display(), False);
}

Window ShowOnX11::OpenForeignWindow(int x, int y, unsigned width, unsigned height, unsigned long pixel) {
  Display* display = probe_->display();
  const Window window = XCreateSimpleWindow(display, probe_->root(), x, y, width, height, 0, 0, pixel);
  XMapWindow(display, window);
  XSync(display, False);
  return window;
}

}  // namespace x11show
