/*
 * Exercises the Windows-style kernel calls against real threads, processes and files: suspend
 * counts, events under a scaled clock, critical sections, named mutexes, the private runtime
 * folder behind them, process start, version numbers and the C runtime's random generator. The
 * mutex and folder tests belong together, because a name is held through a lock file in the
 * runtime folder, and whichever folder is current decides which names are seen. Several tests
 * change state shared by the whole process, such as the time scale or the reported platform
 * family, so they put it back or leave a known value behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/crt/crt.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/runtime_folder.h"
#include "tests/support/runtime_folder_scope.h"

namespace {

// Sets the time scale for one scope. The old value is read in the initialiser list, before the
// body changes it, and is put back even when an ASSERT leaves the test early.
struct TimeScaleGuard {
  explicit TimeScaleGuard(double scale) : previous(GetTimeScale()) { SetTimeScale(scale); }
  ~TimeScaleGuard() { SetTimeScale(previous); }
  double previous;
};

// Shared between CountingWorker and the test that watches it; the test resets it before creating
// the thread.
std::atomic<int> g_steps{0};

// Counts 400 steps with a Sleep after each. The Sleep is essential: suspension takes hold there,
// so a loop without it would run on. The return value 7 is what the test later expects as the exit
// code.
DWORD CountingWorker(LPVOID) {
  for (int i = 0; i < 400; ++i) {
    g_steps.fetch_add(1);
    Sleep(1);
  }
  return 7;
}

TEST(Threads, SuspendCountsFollowWindows) {
  g_steps = 0;
  HANDLE thread = CreateThread(nullptr, 0, CountingWorker, nullptr, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(thread, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(g_steps.load(), 0) << "a thread created suspended must not run";
  // Both calls return the count as it was before the call. Created suspended the count is 1;
  // SuspendThread returns 1 and makes it 2, ResumeThread returns 2 and makes it 1, and the next
  // returns 1 and lets the thread run.
  EXPECT_EQ(SuspendThread(thread), 1u);
  EXPECT_EQ(ResumeThread(thread), 2u);
  EXPECT_EQ(ResumeThread(thread), 1u);  // now running
  EXPECT_EQ(ResumeThread(thread), 0u);  // not suspended: stays 0
  // Polls for up to 500 x 10 ms = 5 s, so a loaded machine does not fail the test, while a quick
  // one goes on at once.
  for (int i = 0; i < 500 && g_steps.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(g_steps.load(), 0);
  EXPECT_EQ(SuspendThread(thread), 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // reaches its next Sleep
  int stopped = g_steps.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  // One more step is allowed because the worker may have been between its last Sleep and the next
  // when the count was read.
  EXPECT_LE(g_steps.load(), stopped + 1) << "suspension takes effect at the next Sleep";
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 7u);
  // The thread has ended, so there is nothing to suspend and the call reports failure with -1.
  EXPECT_EQ(SuspendThread(thread), static_cast<DWORD>(-1));
  EXPECT_TRUE(CloseHandle(thread));
  // The first close used the handle up; closing it again must be reported, not accepted.
  EXPECT_FALSE(CloseHandle(thread));
}

TEST(Threads, PriorityIsRecorded) {
  // Created suspended so that the thread cannot finish before its priority has been read and
  // changed.
  HANDLE thread = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, CREATE_SUSPENDED, nullptr);
  EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
  EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL));
  EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_BELOW_NORMAL);
  ResumeThread(thread);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

TEST(Events, ManualAndAutoReset) {
  HANDLE manual = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE automatic = CreateEvent(nullptr, FALSE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  SetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0) << "manual reset stays signalled";
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT) << "auto reset consumes the signal";
  HANDLE both[] = {manual, automatic};
  SetEvent(automatic);
  // Only the second handle is signalled, so the result is WAIT_OBJECT_0 plus its index, 1.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 100), WAIT_OBJECT_0 + 1);
  CloseHandle(manual);
  CloseHandle(automatic);
}

// Checks both clocks against each other: the real wait must be short, while GetTickCount must
// advance by about the full 2000 platform ms. The bound of 1900 leaves room for rounding, and the
// unsigned subtraction stays right if the tick count wraps.
TEST(Events, TimeOutsFollowTheTimeScale) {
  TimeScaleGuard scale(0.01);
  HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  auto start = std::chrono::steady_clock::now();
  DWORD ticks = GetTickCount();
  EXPECT_EQ(WaitForSingleObject(event, 2000), WAIT_TIMEOUT);
  auto real = std::chrono::steady_clock::now() - start;
  EXPECT_LT(real, std::chrono::milliseconds(1000)) << "2000 platform ms at scale 0.01 pass in about 20 ms";
  EXPECT_GE(GetTickCount() - ticks, 1900u);
  // Sleep follows the scale as well, so 500 platform ms are about 5 real ms. The thread uses the
  // event by reference and is therefore joined before the handle is closed.
  std::thread setter([&] {
    Sleep(500);
    SetEvent(event);
  });
  EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
  setter.join();
  CloseHandle(event);
}

// The owner enters twice, so it must leave twice before the other thread gets in. The short pause
// gives that thread time to reach the section and block there.
TEST(CriticalSection, IsRecursiveAndExclusive) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  std::atomic<bool> entered{false};
  std::thread other([&] {
    EnterCriticalSection(&section);
    entered = true;
    LeaveCriticalSection(&section);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(entered.load());
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  other.join();
  EXPECT_TRUE(entered.load());
  DeleteCriticalSection(&section);
}

TEST(NamedMutex, SeenByAnotherProcessAndGoneWithIt) {
  // The process id keeps two runs of this test from meeting on the same name.
  const std::string name = "KernelTestMutex" + std::to_string(::getpid());
  // Two pipes keep the processes in step: the child writes to ready once it holds the mutex, then
  // blocks on release until the parent has finished looking.
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  pid_t child = ::fork();
  if (child == 0) {
    HANDLE held = CreateMutex(nullptr, TRUE, name.c_str());
    char byte = (held && GetLastError() == 0) ? 'y' : 'n';
    (void)!::write(ready[1], &byte, 1);
    (void)!::read(release[0], &byte, 1);
    ::_exit(0);  // the name goes with the process, without CloseHandle
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'y');
  EXPECT_TRUE(NamedMutexExists(name));
  // Creating a name that is already held still yields a handle; only the last error tells that it
  // existed before.
  HANDLE second = CreateMutex(nullptr, FALSE, name.c_str());
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(second);
  (void)!::write(release[1], &byte, 1);
  // The child is waited for before the name is asked about again, since the name is free only once
  // that process has really ended.
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_FALSE(NamedMutexExists(name));
  HANDLE mine = CreateMutex(nullptr, FALSE, name.c_str());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(NamedMutexExists(name));
  CloseHandle(mine);
  EXPECT_FALSE(NamedMutexExists(name));
}

// A name held in the user's session is not seen by a process with a private runtime folder (a
// test run beside a running Vellora), and the other way round.
TEST(NamedMutex, PrivateRuntimeFolderGivesItsOwnNames) {
  const std::string name = "T1ddTessaryrun";
  const char* ownRuntime = std::getenv("XDG_RUNTIME_DIR");
  ASSERT_NE(ownRuntime, nullptr) << "test_main gives every test program a private runtime folder";
  // Copied into a string because the pointer from getenv need not survive a later change of the
  // environment.
  const std::string own = ownRuntime;
  HANDLE running = nullptr;
  {
    // The scope ends with the block but the handle stays open, so the name is still held in the
    // session folder while the checks below look in the test's own folder.
    testsupport::RuntimeFolderScope session("session");
    running = CreateMutex(nullptr, TRUE, name.c_str());  // as a running copy holds it
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  }
  EXPECT_FALSE(NamedMutexExists(name));
  HANDLE mine = CreateMutex(nullptr, TRUE, name.c_str());
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "the running copy's name was seen";
  CloseHandle(mine);
  CloseHandle(running);
  EXPECT_EQ(platform::kernel::RuntimeFolderPath(), own + "/vellora");
}

// Asking whether a name is held never holds it, not even for a moment: a program starting while
// tools ask (a status bar polling, scripts in parallel) always gets its name.
TEST(NamedMutex, AskingNeverMakesANameLookHeld) {
  const std::string name = "KernelTestAsked";
  std::atomic<bool> done{false};
  std::vector<std::thread> askers;
  for (int i = 0; i < 3; ++i) {
    askers.emplace_back([&] {
      while (!done.load()) NamedMutexExists(name);
    });
  }
  int refused = 0;
  // Three threads keep asking while the name is taken and released 300 times. A single round in
  // which the name seemed to exist already counts as refused, so even a momentary hold by an asker
  // would show.
  for (int round = 0; round < 300; ++round) {
    HANDLE held = CreateMutex(nullptr, TRUE, name.c_str());
    if (!held || GetLastError() != ERROR_SUCCESS) ++refused;
    if (held) CloseHandle(held);
  }
  // Must come before the joins, because the askers loop until they see it.
  done = true;
  for (std::thread& asker : askers) asker.join();
  EXPECT_EQ(refused, 0);
}

TEST(RuntimeFolder, MadePrivateWhenMissingAndClosedWhenOpenToOthers) {
  testsupport::RuntimeFolderScope scope("fresh");
  const std::string folder = scope.ProgramFolder();
  ASSERT_TRUE(platform::kernel::OpenRuntimeFolder().Valid());
  struct stat status {};
  ASSERT_EQ(::stat(folder.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  ::chmod(folder.c_str(), 0755);
  // Opening the folder again must tighten the 0755 set just above back to 0700, not merely accept
  // the folder because it exists.
  ASSERT_TRUE(platform::kernel::OpenRuntimeFolder().Valid());
  ASSERT_EQ(::stat(folder.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

// Whatever stands in the runtime folder's place but a private folder of the user's is refused
// with one line that says why, and nothing is made in or through it.
TEST(RuntimeFolder, ALinkOrAFolderOfAnotherUserIsRefused) {
  struct Case {
    const char* planted;
    const char* why;
    bool needsRoot;
  };
  const Case cases[] = {
      {"a link to another folder", "link", false},
      {"a file", "not a folder", false},
      {"another user's folder", "belongs to another user", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.planted);
    // Only root can give a folder to another user, so that case is passed over in an ordinary run.
    if (c.needsRoot && ::geteuid() != 0) continue;
    // c refers to the array element itself, so the subtraction gives its index and each case gets
    // a folder of its own: planted-0, planted-1, planted-2.
    testsupport::RuntimeFolderScope scope(std::string("planted-") + std::to_string(&c - cases));
    const std::string folder = scope.ProgramFolder();
    const std::string decoy = scope.Runtime() + "/decoy";
    std::filesystem::create_directory(decoy);
    if (std::string(c.planted) == "a link to another folder") {
      std::filesystem::create_directory_symlink(decoy, folder);
    } else if (std::string(c.planted) == "a file") {
      std::FILE* file = std::fopen(folder.c_str(), "w");
      std::fclose(file);
    } else {
      std::filesystem::create_directory(folder);
      ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    }
    // Capture starts before the first call and covers all three calls below, which is what lets
    // the newline count show that the reason is logged once and not repeated by each call.
    testing::internal::CaptureStderr();
    std::string problem;
    EXPECT_FALSE(platform::kernel::OpenRuntimeFolder(&problem).Valid());
    EXPECT_EQ(CreateMutex(nullptr, TRUE, "KernelTestRefused"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(NamedMutexExists("KernelTestRefused"));
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(problem.find(c.why), std::string::npos) << problem;
    EXPECT_NE(problem.find(folder), std::string::npos) << problem;
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << "said once: " << logged;
    EXPECT_NE(logged.find(problem), std::string::npos) << logged;
    // Had the link been followed, a lock file would have been left in the decoy.
    EXPECT_TRUE(std::filesystem::is_empty(decoy));
    if (c.needsRoot) {
      EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
  }
}

// A link in a lock file's place (the folder is the user's, so only the user's own doing) is
// never followed: the name cannot be taken, and the link's target stays as it was.
TEST(NamedMutex, ALinkInALockFilesPlaceIsNotFollowed) {
  testsupport::RuntimeFolderScope scope("linked-lock");
  ASSERT_TRUE(platform::kernel::OpenRuntimeFolder().Valid());
  const std::string target = scope.Runtime() + "/precious";
  { std::FILE* file = std::fopen(target.c_str(), "w"); std::fputs("keep", file); std::fclose(file); }
  // The link carries the lock file's own name, "mutex-" followed by the mutex name, so CreateMutex
  // meets it when it tries to take the name.
  std::filesystem::create_symlink(target, scope.ProgramFolder() + "/mutex-KernelTestLinked");
  EXPECT_EQ(CreateMutex(nullptr, TRUE, "KernelTestLinked"), nullptr);
  EXPECT_FALSE(NamedMutexExists("KernelTestLinked"));
  // Still the 4 bytes of "keep"; opening the target with truncation or writing to it would have
  // changed the size.
  EXPECT_EQ(std::filesystem::file_size(target), 4u);
}

TEST(Processes, StartsFromAnArgumentVectorWithoutAShell) {
  PROCESS_INFORMATION info{};
  // A shell would expand the variable; an argument vector passes it as it stands.
  ASSERT_TRUE(CreateProcess({"sh", "-c", "test \"$1\" = '$HOME;x'", "argv0", "$HOME;x"}, &info));
  // With sh -c the word after the script becomes $0 and the next one $1, so the script compares $1
  // with the literal text and exits with 0 only if nothing expanded it on the way.
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
  // Starts at a value the script does not return, so a call that failed to fill it in cannot look
  // like success.
  DWORD code = 99;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, 0u);
  CloseHandle(info.hProcess);
  // A program that cannot be started makes CreateProcess itself fail, instead of giving a process
  // that ends at once.
  EXPECT_FALSE(CreateProcess({"/nonexistent/program"}, &info));
}

TEST(SystemInfo, VersionFamilies) {
  SetReportedPlatformFamily(PlatformFamily::Windows9x);
  DWORD version = GetVersion();
  // The top bit marks the 9x family and is clear for NT; the low byte is the major version, 4.
  EXPECT_NE(version & 0x80000000u, 0u);
  EXPECT_EQ(version & 0xFF, 4u);
  SetReportedPlatformFamily(PlatformFamily::WindowsNT);
  EXPECT_EQ(GetVersion() & 0x80000000u, 0u);
  // Set back to 9x so that the NT setting does not leak into tests that run later.
  SetReportedPlatformFamily(PlatformFamily::Windows9x);
  char path[4096];
  EXPECT_GT(GetModuleFileName(nullptr, path, sizeof path), 0u);
  EXPECT_NE(std::string(path).find("test_platform_kernel"), std::string::npos);
}

TEST(Crt, ClassicGeneratorSequence) {
  // A new thread has its own unseeded generator, whatever the main thread has done with its own.
  std::thread([] {
    EXPECT_EQ(crt::rand(), 41) << "seed 1 until seeded, per thread";
  }).join();
  crt::srand(1);
  // The Microsoft C runtime's sequence for seed 1. Its first step gives 1 * 214013 + 2531011 =
  // 2745024, and that shifted right by 16 bits is 41.
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int value : expected) EXPECT_EQ(crt::rand(), value);
  crt::srand(26983);
  int first = crt::rand();
  crt::srand(26983);
  EXPECT_EQ(crt::rand(), first);
}

}  // namespace
