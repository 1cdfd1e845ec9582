// The program itself, started and ended with every option flag published: it ends cleanly, and
// under the address sanitizer nothing is reported (the settings close their published mutexes
// before the platform's handle table goes at exit).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/app_settings/stored_values.h"
#include "tests/support/child_process.h"

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the program with the test's environment (private configuration and runtime folders, the
// virtual desktop), its standard error into `errorPath`, lets the show run for three seconds and
// asks it to end with SIGTERM, as a desktop session does. Answers the wait status; -1 when it
// could not be started or did not end within a minute (it is then killed).
int RunProgram(const std::string& program, const std::string& errorPath) {
  const int errors = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (errors < 0) return -1;
  testsupport::ChildOptions options;  // tied to the test program: it ends when the test does
  options.input = testsupport::kInheritStream;
  options.output = errors;
  const pid_t child = testsupport::StartTiedChild({program}, options);
  ::close(errors);
  if (child < 0) return -1;
  std::this_thread::sleep_for(std::chrono::seconds(3));
  ::kill(child, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status;
}

TEST(ProgramStartAndExit, EveryFlagPublishedEndsClean) {
  const std::string program = (std::filesystem::path(VELLORA_TEST_BINARY_DIR).parent_path() / "vellora").string();
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  ClearStoredSettings();
  // "Fit" 0 publishes T1dd_FitA; options 2, 4 and 8 publish T1dd_RainE, T1dd_PictureE and
  // T1dd_AActive; option 1 refreshes the autostart entries (in the test's private folders).
  ASSERT_TRUE(StoreDword("Fit", 0));
  ASSERT_TRUE(StoreDword("Options", 15));

  const std::string errorPath = std::string(std::getenv("VELLORA_TEST_HOME")) + "/vellora-stderr.txt";
  const int status = RunProgram(program, errorPath);
  const std::string errors = ReadWhole(errorPath);
  ClearStoredSettings();

  ASSERT_NE(status, -1) << "the program did not end within a minute";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << errors;
  EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
}

}  // namespace
