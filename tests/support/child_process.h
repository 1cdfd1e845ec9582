// Programs the tests start (an X server, the show, a tray, a command-line tool), tied to the
// test program: each child gets SIGTERM from the kernel when the test program ends, however it
// ends (a time limit's SIGKILL, Ctrl+C, a crash), so a killed test run leaves nothing running.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

// Where a child's standard stream comes from or goes to: a descriptor of the test, or one of
// these.
inline constexpr int kInheritStream = -1;  // the test's own
inline constexpr int kNullStream = -2;     // /dev/null

struct ChildOptions {
  // NAME=value entries replacing or adding to the test's environment; "NAME=" removes NAME.
  std::vector<std::string> environment;
  int input = kNullStream;
  int output = kInheritStream;  // standard output and standard error alike
};

// Starts `argv` (argv[0] is looked up on PATH when it holds no slash) and answers its process
// id, or -1 when it could not be started (a program that is not there, or a fork that failed).
//
// The kernel sends the parent-death signal when the *thread* that forked ends, not the process:
// call this from a thread that lives as long as the child is meant to (a test's main thread),
// or from one that waits for the child before it ends. A thread the test starts for a moment
// (a watcher, a sanitizer's helper) would take its children with it.
pid_t StartTiedChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

// The test's environment with `overrides` applied as ChildOptions::environment says.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides);

// Where `program` runs from: itself when it holds a slash, else the first executable of that
// name on PATH; "" when there is none.
std::string ProgramOnPath(const std::string& program);

}  // namespace testsupport
