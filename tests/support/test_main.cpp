// Shared test entry: every test program runs on the virtual desktop with its own private
// configuration and runtime folders, so no test touches the user's settings, autostart entries
// or per-user names.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "engine/show_presenters.h"
#include "tests/support/test_platform.h"
#include "transitions/presenters.h"

int main(int argc, char** argv) {
  // A test program ends with whatever ran it (the test runner, a script): killed from outside,
  // the run leaves no test behind, and each test's own programs end with the test.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  char pattern[] = "/tmp/vellora-test-XXXXXX";
  const char* home = ::mkdtemp(pattern);
  if (home) {
    std::string base(home);
    ::setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    std::filesystem::create_directories(base + "/run");  // the session's sockets and shared data
    std::filesystem::permissions(base + "/run", std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", (base + "/run").c_str(), 1);
    ::setenv("VELLORA_TEST_HOME", base.c_str(), 1);
    // Per-user names (named mutexes) live in a namespace of this run: a running Vellora or
    // another test run of the same user never meets them.
    const std::string runtime = base + "/runtime";
    if (::mkdir(runtime.c_str(), 0700) == 0) ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  ::setenv("VELLORA_DESKTOP", "virtual", 1);
  tests::RunPlatformOn(nullptr);
  // As the program's start-up does: the engine presents through the transitions.
  InstallShowPresenters(transitions::ShowPresenterTable());
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  if (home) {
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
  }
  return result;
}
