#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

extern char** environ;

namespace testsupport {
namespace {

// Between fork and exec only async-signal-safe calls: the child of a test with threads holds
// whatever locks those threads held at the fork.
[[noreturn]] void BecomeChild(pid_t parent, const char* path, char* const* argv, char* const* envp, int input,
                              int output) {
  // Ends with the parent. Should the parent have died before the line above, the signal will
  // never come: leave at once instead.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) ::_exit(127);
  // The test may block or ignore signals on the thread that forked; the program starts clean,
  // so that the parent-death signal and the tests' own SIGTERM end it.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::signal(SIGTERM, SIG_DFL);
  if (input >= 0) ::dup2(input, STDIN_FILENO);
  if (output >= 0) {
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
  }
  ::execve(path, argv, envp);
  ::_exit(127);
}

}  // namespace

std::string ProgramOnPath(const std::string& program) {
  if (program.empty()) return "";
  if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0 ? program : "";
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    const std::string candidate = folder + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides) {
  std::map<std::string, std::string> chosen;  // name -> its last override
  for (const std::string& entry : overrides) chosen[entry.substr(0, entry.find('='))] = entry;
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

pid_t StartTiedChild(const std::vector<std::string>& argv, const ChildOptions& options) {
  if (argv.empty()) return -1;
  const std::string path = ProgramOnPath(argv.front());
  if (path.empty()) return -1;
  // Everything the child needs is made before the fork.
  std::vector<std::string> argumentCopies = argv;
  std::vector<char*> arguments;
  for (std::string& argument : argumentCopies) arguments.push_back(argument.data());
  arguments.push_back(nullptr);
  std::vector<std::string> environmentCopies = EnvironmentWith(options.environment);
  std::vector<char*> environment;
  for (std::string& entry : environmentCopies) environment.push_back(entry.data());
  environment.push_back(nullptr);
  const bool needsNull = options.input == kNullStream || options.output == kNullStream;
  const int null = needsNull ? ::open("/dev/null", O_RDWR | O_CLOEXEC) : -1;
  if (needsNull && null < 0) return -1;
  const int input = options.input == kNullStream ? null : options.input;
  const int output = options.output == kNullStream ? null : options.output;

  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) BecomeChild(parent, path.c_str(), arguments.data(), environment.data(), input, output);
  if (null >= 0) ::close(null);
  return child > 0 ? child : -1;
}

}  // namespace testsupport
