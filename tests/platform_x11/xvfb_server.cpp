/*
 * Starts X servers and other programs for the tests, and ends them again. Children go through
 * StartQuietly; WaitBounded reaps them and Stop builds on it to end them. XvfbServer::Start learns
 * the display number through a pipe, and that number becomes the DISPLAY value handed to
 * RunOnDisplay and BackgroundProgram.
 */
#include "tests/platform_x11/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/child_process.h"

namespace x11_test {
namespace {

constexpr int kStartLimitMs = 10000;

// Runs `argv` quietly (no input, output discarded), tied to the test program.
pid_t StartQuietly(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {}) {
  testsupport::ChildOptions options;
  options.environment = environment;
  options.output = testsupport::kNullStream;
  return testsupport::StartTiedChild(argv, options);
}

// Waits for the child to end, up to `limitMs`; its status or -1.
int WaitBounded(pid_t pid, int limitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The time limit has its own value, apart from -1 for a child killed by a signal or one that
  // cannot be waited for. Callers rely on it: after -2 the child has not been reaped and still has
  // to be stopped.
  return -2;
}

void Stop(pid_t pid) {
  // kill() with 0 signals the caller's whole process group and with -1 every process it may
  // signal, so such ids must not get through.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  if (WaitBounded(pid, 3000) == -2) {
    ::kill(pid, SIGKILL);
    WaitBounded(pid, 3000);
  }
}

}  // namespace

bool ProgramInstalled(const std::string& name) { return !testsupport::ProgramOnPath(name).empty(); }

std::unique_ptr<XvfbServer> XvfbServer::Start(const std::string& screen, const std::vector<std::string>& extra) {
  if (!ProgramInstalled("Xvfb")) return nullptr;
  // The server writes its display number into the pipe's write end, the one end it inherits.
  int fds[2];
  // Both ends start close-on-exec, and only the write end has the flag cleared, so the server does
  // not hold the read end.
  if (::pipe2(fds, O_CLOEXEC) != 0) return nullptr;
  ::fcntl(fds[1], F_SETFD, 0);
  std::vector<std::string> argv{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                "-noreset", "-nolisten", "tcp"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  // The parent's copy of the write end is closed straight after the start. While it stayed open, a
  // server that died early would not produce end of file, and the loop below would run to its
  // deadline.
  const pid_t pid = StartQuietly(argv);
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return nullptr;
  }
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartLimitMs);
  // The number may arrive in pieces, so reading goes on until the newline. Polling in steps of 100
  // ms keeps the deadline checked while nothing arrives.
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd wait{fds[0], POLLIN, 0};
    if (::poll(&wait, 1, 100) <= 0) continue;
    char buffer[32];
    const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fds[0]);
  const std::size_t end = number.find('\n');
  if (end == std::string::npos || end == 0) {
    Stop(pid);
    return nullptr;
  }
  // "7\n" becomes the display name ":7".
  return std::make_unique<XvfbServer>(pid, ":" + number.substr(0, end));
}

XvfbServer::~XvfbServer() { Stop(pid_); }

int RunOnDisplay(const std::string& display, const std::vector<std::string>& argv, int timeoutMs) {
  const pid_t pid = StartQuietly(argv, {"DISPLAY=" + display});
  // Covers a program that is not found or a fork that fails. If exec itself fails, the child exits
  // with 127 and that is returned as its status.
  if (pid < 0) return -1;
  const int status = WaitBounded(pid, timeoutMs);
  if (status == -2) {
    Stop(pid);
    return -1;
  }
  return status;
}

// Returns once the process is forked, without waiting until the program is ready on the display.
std::unique_ptr<BackgroundProgram> BackgroundProgram::Start(const std::string& display,
                                                            const std::vector<std::string>& argv) {
  const pid_t pid = StartQuietly(argv, {"DISPLAY=" + display});
  if (pid < 0) return nullptr;
  return std::make_unique<BackgroundProgram>(pid);
}

BackgroundProgram::~BackgroundProgram() { Stop(pid_); }

bool BackgroundProgram::Running() const {
  int status = 0;
  // 0 means the child has not ended. The call that finds it ended gets its id and later calls get
  // -1, so the answer is false from then on.
  return ::waitpid(pid_, &status, WNOHANG) == 0;
}

}  // namespace x11_test
