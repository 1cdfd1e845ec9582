// A test run killed from outside (a time limit's SIGKILL, Ctrl+C) takes its X server and its
// show with it: this test starts its own program as a second test run, lets that run start a
// server and a show, kills it outright and looks for what it left.
#include "tests/app_x11/show_on_x11.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/child_process.h"

namespace x11show {
namespace {

constexpr char kReportVariable[] = "VELLORA_TEST_CHILDREN_FILE";

// The inner run: a server and a show, their process ids (and the run's private folder) written
// to the file the outer test named, then a bounded wait for the outer test's SIGKILL.
class KilledRun : public ShowOnX11 {};

TEST_F(KilledRun, DISABLED_HoldsAServerAndAShow) {
  const char* report = std::getenv(kReportVariable);
  if (!report) GTEST_SKIP() << "runs only inside KilledRun.LeavesNoServerOrShowBehind";
  StartServer("320x240x24");
  if (IsSkipped() || HasFatalFailure()) return;
  AddSolidPicture("a.bmp", 320, 240, 0x2060A0);
  StartShow(ShowSettings{});
  ASSERT_FALSE(WaitForPictureAtRest().empty());
  {
    std::ofstream out(std::string(report) + ".part");
    out << server_->pid() << " " << show_ << " " << std::getenv("VELLORA_TEST_HOME") << "\n";
  }
  std::rename((std::string(report) + ".part").c_str(), report);
  std::this_thread::sleep_for(std::chrono::seconds(60));
}

// True once `pid`, a child of this process (directly or handed over as an orphan), has ended.
bool Ended(pid_t pid) {
  int status = 0;
  const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
  return reaped == pid || (reaped < 0 && errno == ECHILD);
}

TEST(KilledTestRun, LeavesNoServerOrShowBehind) {
  if (!x11_test::ProgramInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not available";
  // Orphans of the inner run come to this process, which can then see them end and reap them.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const std::string report = std::string(std::getenv("VELLORA_TEST_HOME")) + "/inner-children";
  const pid_t inner = testsupport::StartTiedChild(
      {"/proc/self/exe", "--gtest_filter=KilledRun.DISABLED_HoldsAServerAndAShow", "--gtest_also_run_disabled_tests"},
      {{std::string(kReportVariable) + "=" + report}, testsupport::kNullStream, testsupport::kNullStream});
  ASSERT_GT(inner, 0);

  pid_t server = 0, show = 0;
  std::string innerHome;
  const bool started = WaitUntil(
      [&] {
        std::ifstream in(report);
        return static_cast<bool>(in >> server >> show >> innerHome);
      },
      60000);
  ::kill(inner, SIGKILL);
  ::waitpid(inner, nullptr, 0);
  ASSERT_TRUE(started) << "the inner run did not start its server and show";

  // Each gets SIGTERM as the run dies; the show quits as it does on SIGTERM.
  EXPECT_TRUE(WaitUntil([&] { return Ended(server); }, 10000)) << "Xvfb " << server << " outlived its test run";
  EXPECT_TRUE(WaitUntil([&] { return Ended(show); }, 10000)) << "vellora " << show << " outlived its test run";
  for (pid_t left : {server, show}) {
    if (!Ended(left)) {
      ::kill(left, SIGKILL);
      ::waitpid(left, nullptr, 0);
    }
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  std::error_code ignored;
  if (innerHome.rfind("/tmp/vellora-test-", 0) == 0) std::filesystem::remove_all(innerHome, ignored);
}

}  // namespace
}  // namespace x11show
