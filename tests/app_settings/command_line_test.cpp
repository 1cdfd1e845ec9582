// The program's command line: --help and --version answer and end the program before any
// show starts; any other argument is a usage error with status 2.
#include "app/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Checks the command line at two levels: first the function that turns arguments into an optional
// exit status and text on two streams, then the built executable. Ask gathers one in-process call
// into an Answer. RunProgram starts the real binary with its output sent to files, waits for it
// and reads the files back into a ProgramRun. Those files have fixed names in the test home folder
// and are truncated by each run, so two runs must not overlap.
extern char** environ;

namespace {

// The version line: the program's name and a dotted version number.
const auto kVersionLine = ::testing::MatchesRegex("Vellora [0-9]+(\\.[0-9]+)*\n");

// An empty status means that the program should go on to its show; a number is the exit status to
// end with.
struct Answer {
  std::optional<int> status;
  std::string out;
  std::string error;
};

Answer Ask(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream error;
  std::optional<int> status = AnswerCommandLine(arguments, out, error);
  return {status, out.str(), error.str()};
}

TEST(CommandLine, NoArgumentsStartsTheShow) {
  Answer answer = Ask({});
  EXPECT_FALSE(answer.status);
  EXPECT_EQ(answer.out, "");
  EXPECT_EQ(answer.error, "");
}

TEST(CommandLine, HelpAndVersionPrintToStandardOutput) {
  for (const char* help : {"--help", "-h"}) {
    Answer answer = Ask({help});
    EXPECT_EQ(answer.status, 0) << help;
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins with
    // this text"; anything else gives npos.
    EXPECT_EQ(answer.out.rfind("Usage: vellora [--help | --version]\n", 0), 0u) << answer.out;
    EXPECT_NE(answer.out.find("--version"), std::string::npos);
    EXPECT_EQ(answer.error, "");
  }
  for (const char* version : {"--version", "-V"}) {
    Answer answer = Ask({version});
    EXPECT_EQ(answer.status, 0) << version;
    EXPECT_THAT(answer.out, kVersionLine);
    EXPECT_EQ(answer.error, "");
  }
  // The first argument decides, as with the usual tools.
  EXPECT_THAT(Ask({"--version", "--bogus"}).out, kVersionLine);
}

TEST(CommandLine, AnythingElseIsAUsageError) {
  const struct {
    std::vector<std::string> arguments;
    std::string firstLine;
  } cases[] = {
      {{"--bogus"}, "vellora: unknown option \"--bogus\""},
      {{"-x"}, "vellora: unknown option \"-x\""},
      {{"--HELP"}, "vellora: unknown option \"--HELP\""},
      {{"pictures"}, "vellora: unexpected argument \"pictures\""},
      {{"-"}, "vellora: unexpected argument \"-\""},
      {{""}, "vellora: unexpected argument \"\""},
      {{"pictures", "--help"}, "vellora: unexpected argument \"pictures\""},
  };
  for (const auto& wrong : cases) {
    Answer answer = Ask(wrong.arguments);
    EXPECT_EQ(answer.status, 2) << wrong.firstLine;
    EXPECT_EQ(answer.out, "") << wrong.firstLine;
    // The complaint, an empty line and the usage text must follow each other in this order on
    // standard error.
    EXPECT_EQ(answer.error.rfind(wrong.firstLine + "\n\nUsage: vellora", 0), 0u) << answer.error;
  }
}

// The program itself: its exit status, standard output and standard error. Killed (status -1)
// when it does not end within 20 seconds, as a show that started would not.
struct ProgramRun {
  // Stays -1 when the program could not be started, was killed at the deadline or ended by a
  // signal.
  int status = -1;
  std::string out;
  std::string error;
};

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

ProgramRun RunProgram(const std::vector<std::string>& arguments) {
  const std::string program = (std::filesystem::path(VELLORA_TEST_BINARY_DIR).parent_path() / "vellora").string();
  const std::string folder = std::getenv("VELLORA_TEST_HOME");
  const std::string outPath = folder + "/command-line-out.txt";
  const std::string errorPath = folder + "/command-line-error.txt";
  std::vector<std::string> copies{program};
  copies.insert(copies.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers are taken only after the vector is complete: adding another string could move the
  // others and leave argv pointing at freed memory.
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Files take the child's output instead of pipes, so the child cannot block on a full pipe while
  // this side only polls for its end.
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ProgramRun run;
  // posix_spawn returns its error number directly; on failure there is no child to wait for.
  if (spawned != 0) return run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  // With WNOHANG, waitpid answers 0 as long as the child runs, which leaves room to check the
  // deadline every 10 milliseconds.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    // After SIGKILL the blocking waitpid collects the child, so no zombie is left behind. The
    // output files are not read in this case.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadWhole(outPath);
  run.error = ReadWhole(errorPath);
  return run;
}

TEST(CommandLine, TheProgramAnswersAndEndsWithoutAShow) {
  ProgramRun version = RunProgram({"--version"});
  EXPECT_EQ(version.status, 0) << version.error;
  EXPECT_THAT(version.out, kVersionLine);
  EXPECT_EQ(version.error, "");

  ProgramRun help = RunProgram({"--help"});
  EXPECT_EQ(help.status, 0) << help.error;
  EXPECT_EQ(help.out.rfind("Usage: vellora", 0), 0u) << help.out;

  ProgramRun wrong = RunProgram({"--bogus"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.error.rfind("vellora: unknown option \"--bogus\"\n\nUsage: vellora", 0), 0u) << wrong.error;
}

}  // namespace
