/*
 * Forks a child to run the work and collects its answer through a pipe. The child sends one tag
 * byte, 'D' for done or 'F' for failed, followed by the result text. The parent reads until the
 * pipe ends, the deadline passes or too much arrives, then reaps the child and derives the outcome
 * from those flags and the exit status.
 */
#include "platform/imaging/child_call.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>

namespace platform::imaging {
namespace {

// A pipe may take only part of a large result in one write, so this goes on from where the last
// write stopped.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// In the child: only this thread lives here; nothing of the parent's exit runs at the end.
[[noreturn]] void RunChild(const std::function<bool(std::string&)>& work, double cpuSeconds, int output) {
  // The limit counts whole seconds, so a fraction is rounded up: 2.5 becomes a soft limit of 3 and
  // a hard one of 4.
  const auto seconds = static_cast<rlim_t>(std::ceil(cpuSeconds));
  const rlimit cpu{seconds, seconds + 1};  // SIGXCPU at the soft limit, SIGKILL at the hard one
  ::setrlimit(RLIMIT_CPU, &cpu);
  std::string result;
  const bool done = work(result);
  const char tag = done ? 'D' : 'F';
  const bool sent = WriteAll(output, &tag, 1) && WriteAll(output, result.data(), result.size());
  ::_exit(sent ? 0 : 1);
}

}  // namespace

ChildOutcome RunInChild(const std::function<bool(std::string&)>& work, double cpuSeconds, std::size_t outputLimit,
                        std::string& output) {
  output.clear();
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return ChildOutcome::NotRun;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return ChildOutcome::NotRun;
  }
  if (child == 0) {
    ::close(ends[0]);
    RunChild(work, cpuSeconds, ends[1]);
  }
  ::close(ends[1]);

  using Clock = std::chrono::steady_clock;
  // Real time covers a child that sleeps or blocks and so uses no CPU: a budget of 10 s gives 31 s
  // here.
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(3 * cpuSeconds + 1));
  std::string received;
  bool endOfOutput = false, overLimit = false, late = false;
  char buffer[65536];
  // The end of output shows only when no write end is left open, which is why the parent closed
  // its own above.
  while (!endOfOutput) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      late = true;
      break;
    }
    pollfd readable{ends[0], POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      endOfOutput = true;
      break;
    }
    // The extra byte is the tag: a limit of 9 lets 10 bytes through.
    if (received.size() + static_cast<std::size_t>(got) > outputLimit + 1) {
      overLimit = true;
      break;
    }
    received.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(ends[0]);
  // A child still running must be ended first, or the wait below could block for as long as it
  // works.
  if (!endOfOutput) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (late) return ChildOutcome::TooLong;
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    return signal == SIGXCPU || (signal == SIGKILL && !overLimit) ? ChildOutcome::TooLong : ChildOutcome::Crashed;
  }
  // Even an empty result carries its tag, so nothing received means the child never reported.
  if (overLimit || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || received.empty()) return ChildOutcome::Crashed;
  output.assign(received, 1, std::string::npos);
  return received[0] == 'D' ? ChildOutcome::Done : ChildOutcome::Failed;
}

}  // namespace platform::imaging
