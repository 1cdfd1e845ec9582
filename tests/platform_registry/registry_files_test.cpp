// The hive files shared between processes: persistence, concurrent writers, hand edits and
// damaged files; special files, interrupted writes and linked files in the hive's place.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "tests/platform_registry/registry_test_support.h"

using namespace registry_test;

namespace {

using FilesTest = RegistryTest;

// Runs `body` in a child process that starts when `start` (if given) is closed by the
// parent. The child's exit code is 0 when `body` answered true.
pid_t StartChild(const std::function<bool()>& body, int* start = nullptr) {
  // With `start`, the child blocks on the pipe's read end and the caller receives the write end,
  // which it must close to let the child go. Without it, no pipe is made and the child runs at
  // once.
  int gate[2] = {-1, -1};
  if (start) {
    EXPECT_EQ(::pipe(gate), 0);
  }
  pid_t pid = ::fork();
  // The child leaves through _exit, so it never returns into the test runner and does not run the
  // parent's exit handlers a second time.
  if (pid == 0) {
    if (start) {
      ::close(gate[1]);
      // Nothing is ever written to the pipe. read blocks until no copy of the write end is open
      // and then returns 0, which is why the child has to close its own copy first.
      char c;
      while (::read(gate[0], &c, 1) > 0) {
      }
    }
    ::_exit(body() ? 0 : 1);
  }
  if (start) {
    ::close(gate[0]);
    *start = gate[1];
  }
  return pid;
}

// Waits for the child and reaps it, so call it once per child. A child killed by a signal counts
// as failed, just like one with a nonzero exit code.
bool ChildSucceeded(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(FilesTest, ValueWrittenByAnotherProcessIsRead) {
  // This handle stays open while the child writes, so the later queries show whether an open
  // handle goes back to the file or answers from what it knew before.
  HKEY key = CreateKey(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora");
  ASSERT_EQ(SetDword(key, "Interval", 1), ERROR_SUCCESS);
  // The child opens its own handle by path. It asks only for KEY_SET_VALUE, which is enough for
  // both writes.
  pid_t child = StartChild([] {
    HKEY own = nullptr;
    return RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Corvane\\Vellora", 0, KEY_SET_VALUE, &own) == ERROR_SUCCESS &&
           SetDword(own, "Interval", 9) == ERROR_SUCCESS && SetString(own, "Path of Wallpaper", "/child") == ERROR_SUCCESS;
  });
  // Waiting here orders the two processes: the child's writes are finished before the parent
  // reads.
  ASSERT_TRUE(ChildSucceeded(child));
  EXPECT_EQ(QueryBytes(key, "Interval"), (std::vector<BYTE>{9, 0, 0, 0})) << "the open handle sees the new file";
  EXPECT_EQ(QueryString(key, "Path of Wallpaper"), "/child");

  // And back: this process's next write keeps what the other one wrote.
  ASSERT_EQ(SetDword(key, "Fit", 0), ERROR_SUCCESS);
  // The child checks both values: the one just written here and the path from the first child,
  // which would be missing if this process had written back an older copy of the hive.
  child = StartChild([] {
    HKEY own = nullptr;
    return RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Corvane\\Vellora", 0, KEY_READ, &own) == ERROR_SUCCESS &&
           QueryBytes(own, "Fit") == std::vector<BYTE>{0, 0, 0, 0} && QueryString(own, "Path of Wallpaper") == "/child";
  });
  EXPECT_TRUE(ChildSucceeded(child));
  RegCloseKey(key);
}

// A write changes one value, but the file holds the whole hive, so writing from an outdated copy
// would drop the other process's values. The names A0 to A29 and B0 to B29 do not overlap, so 60
// values must be there at the end.
TEST_F(FilesTest, ConcurrentWritersLoseNothing) {
  constexpr int kValuesEach = 30;
  // The writers only open the key and never create it, so it has to exist before they start.
  RegCloseKey(CreateKey(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora"));
  auto writer = [](char prefix) {
    return [prefix] {
      HKEY key = nullptr;
      if (RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora", 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
        return false;
      }
      for (int i = 0; i < kValuesEach; ++i) {
        std::string name = prefix + std::to_string(i);
        // The number identifies its writer: 'A' is 65, so A3 holds 65003, while B3 holds 66003.
        if (SetDword(key, name.c_str(), static_cast<DWORD>(prefix * 1000 + i)) != ERROR_SUCCESS) return false;
      }
      return true;
    };
  };
  int startA = -1;
  int startB = -1;
  pid_t a = StartChild(writer('A'), &startA);
  pid_t b = StartChild(writer('B'), &startB);
  ::close(startA);
  ::close(startB);
  ASSERT_TRUE(ChildSucceeded(a));
  ASSERT_TRUE(ChildSucceeded(b));

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora", 0, KEY_READ, &key), ERROR_SUCCESS);
  for (char prefix : {'A', 'B'}) {
    for (int i = 0; i < kValuesEach; ++i) {
      std::string name = prefix + std::to_string(i);
      DWORD expected = static_cast<DWORD>(prefix * 1000 + i);
      // The expected bytes are those of the DWORD in memory, the same form in which SetDword
      // passed them.
      EXPECT_EQ(QueryBytes(key, name.c_str()), std::vector<BYTE>(reinterpret_cast<BYTE*>(&expected),
                                                                 reinterpret_cast<BYTE*>(&expected) + 4))
          << name;
    }
  }
  RegCloseKey(key);
  // Besides the hive, only its lock file may stay. A temporary file of some write would be
  // reported by name.
  for (const std::string& name : FilesIn(ConfigHome() + "/vellora")) {
    EXPECT_TRUE(name == "user.reg" || name == "user.reg.lock") << "left behind: " << name;
  }
}

TEST_F(FilesTest, HandEditedFileIsReadAsItNowIs) {
  HKEY key = CreateKey(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora");
  ASSERT_EQ(SetDword(key, "Interval", 1), ERROR_SUCCESS);
  // This replaces the whole file while the handle is open, so the earlier value 1 is gone. The new
  // text uses CRLF, also after the continuation backslash, and a key name in other letter case.
  WriteText(UserHivePath(),
            "REGEDIT4\r\n"
            "; edited by hand\r\n"
            "[HKEY_CURRENT_USER\\Software\\corvane\\vellora]\r\n"
            "\"Interval\" = dword:1e\r\n"
            "\"TransitionTypes\"=hex:01,00,00,00,\\\r\n"
            "    02,00,00,00\r\n");
  // The two digits 1e are enough for a dword; they fill up to 1e 00 00 00, which is 30.
  EXPECT_EQ(QueryBytes(key, "Interval"), (std::vector<BYTE>{0x1e, 0, 0, 0}));
  EXPECT_EQ(QueryBytes(key, "TransitionTypes"), (std::vector<BYTE>{1, 0, 0, 0, 2, 0, 0, 0}));
  RegCloseKey(key);
}

TEST_F(FilesTest, DamagedFileIsMovedAsideAndCountsAsEmpty) {
  // The header and section are valid and only the digits on the third line are not, which is the
  // line number the message must contain.
  const std::string damaged = "REGEDIT4\n[HKEY_CURRENT_USER\\SOFTWARE\\Corvane\\Vellora]\n\"Interval\"=dword:xyz\n";
  WriteText(UserHivePath(), damaged);
  // Capturing starts before the open, because opening the key is what reads the file and reports
  // the damage.
  testing::internal::CaptureStderr();
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  std::string message = testing::internal::GetCapturedStderr();
  // One line break means one message, so the damage is not reported repeatedly.
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  EXPECT_NE(message.find("user.reg.corrupt-"), std::string::npos) << message;
  EXPECT_NE(message.find("line 3"), std::string::npos) << message;

  // The rest of the name after the prefix is not fixed, so the folder is searched again on each
  // call.
  auto asideFiles = [] {
    std::vector<std::string> aside;
    for (const std::string& name : FilesIn(ConfigHome() + "/vellora")) {
      if (name.starts_with("user.reg.corrupt-")) aside.push_back(name);
    }
    return aside;
  };
  // Has to be an ASSERT, since the next line indexes the first entry.
  ASSERT_EQ(asideFiles().size(), 1u);
  EXPECT_EQ(ReadText(ConfigHome() + "/vellora/" + asideFiles()[0]), damaged) << "kept as it was";
  // A read moves the damaged file away but writes no new one in its place.
  EXPECT_FALSE(std::filesystem::exists(UserHivePath()));

  // The registry goes on with a fresh file; a second damaged file gets its own place.
  key = CreateKey(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora");
  ASSERT_EQ(SetDword(key, "Interval", 2), ERROR_SUCCESS);
  // The file is damaged again while `key` is open, so this time a write is the first call to meet
  // it.
  WriteText(UserHivePath(), "not a registry file\n");
  testing::internal::CaptureStderr();
  ASSERT_EQ(SetDword(key, "Fit", 1), ERROR_SUCCESS);
  testing::internal::GetCapturedStderr();
  LONG status = 0;
  QueryBytes(key, "Interval", &status);
  // Interval was 2 before the file was overwritten. Not finding it shows that the write started
  // from an empty hive and did not bring back values remembered in the process.
  EXPECT_EQ(status, ERROR_FILE_NOT_FOUND) << "the damaged file's values are not taken";
  // The key vanished with the damaged file, yet the write through the old handle succeeded and put
  // the key back.
  EXPECT_EQ(QueryBytes(key, "Fit"), (std::vector<BYTE>{1, 0, 0, 0}));
  EXPECT_EQ(asideFiles().size(), 2u);
  RegCloseKey(key);
}

// A settings file far larger than any real one (a valid one, so only its size is wrong) is not
// read whole: it is moved aside as damaged and the values start afresh.
TEST_F(FilesTest, AFileFarLargerThanAnySettingsFileIsMovedAside) {
  std::string huge = "REGEDIT4\n[HKEY_CURRENT_USER\\SOFTWARE\\Corvane\\Vellora]\n\"Interval\"=dword:00000005\n";
  const std::string filler = "; a comment line that only makes the file larger than it should ever be\n";
  while (huge.size() <= (std::size_t{5} << 20)) huge += filler;
  // The text is now just over 5 MiB (5242880 bytes), above the 4 MiB (4194304 bytes) that the
  // message names. The filler consists of comment lines, so the parser would otherwise accept the
  // file.
  WriteText(UserHivePath(), huge);
  testing::internal::CaptureStderr();
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  EXPECT_NE(message.find("4 MiB"), std::string::npos) << message;
  EXPECT_NE(message.find("user.reg.corrupt-"), std::string::npos) << message;
  EXPECT_FALSE(std::filesystem::exists(UserHivePath()));
  std::size_t asideBytes = 0;
  for (const std::string& name : FilesIn(ConfigHome() + "/vellora")) {
    if (name.starts_with("user.reg.corrupt-")) asideBytes = std::filesystem::file_size(ConfigHome() + "/vellora/" + name);
  }
  // Only the size is compared here, which is enough to notice a truncated copy.
  EXPECT_EQ(asideBytes, huge.size()) << "kept as it was";
}

// A write replaces the file with one of the same mode, whatever the user gave it.
TEST_F(FilesTest, AWriteKeepsTheFilesMode) {
  // With three different modes, a write that gave the new file one fixed mode could not pass every
  // round.
  for (const mode_t mode : {mode_t{0644}, mode_t{0600}, mode_t{0640}}) {
    // A failure prints the mode in decimal, so 0644 appears as 420.
    SCOPED_TRACE(mode);
    HKEY key = CreateKey(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora");
    ASSERT_EQ(SetDword(key, "Interval", 1), ERROR_SUCCESS);
    // The mode changes between two writes, so the second one has to take it from the existing
    // file.
    ASSERT_EQ(::chmod(UserHivePath().c_str(), mode), 0);
    ASSERT_EQ(SetDword(key, "Interval", 2), ERROR_SUCCESS);
    RegCloseKey(key);
    struct stat status;
    ASSERT_EQ(::stat(UserHivePath().c_str(), &status), 0);
    // st_mode also holds the file type; the mask leaves the nine permission bits.
    EXPECT_EQ(status.st_mode & 0777, mode);
  }
}

}  // namespace

namespace {

using SettingsFileSafetyTest = RegistryTest;

// A watchdog for the tests below: a blocked registry call fails the test instead of hanging it.
template <typename Body>
bool FinishesWithin(int seconds, Body body) {
  // The body runs in a child because a process stuck in a system call can be killed from outside,
  // which a thread cannot. Variables that the body changes stay in the child; only its true or
  // false comes back, as the exit code.
  pid_t child = StartChild([&] { return body(); });
  // Each round sleeps 10 ms, so a second is 100 rounds and a limit of 20 seconds is 2000.
  for (int waited = 0; waited < seconds * 100; ++waited) {
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child is still running and its pid once it has
    // ended.
    if (::waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ::usleep(10000);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // The child has been killed and reaped by now, so it cannot disturb later tests.
  return false;
}

TEST_F(SettingsFileSafetyTest, FifoInPlaceOfTheSettingsFileNeverBlocks) {
  std::filesystem::create_directories(ConfigHome() + "/vellora");
  // Opening a FIFO for reading normally waits until somebody opens it for writing, and nobody does
  // so here.
  ASSERT_EQ(::mkfifo(UserHivePath().c_str(), 0600), 0);
  // The results of the registry calls are ignored on purpose: the body answers true whatever they
  // return, so this checks only that they come back in time.
  EXPECT_TRUE(FinishesWithin(20, [] {
    HKEY key = nullptr;
    DWORD value = 0, size = sizeof value;
    // Reading finds nothing; the FIFO is neither read nor replaced.
    const bool opened = RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora", 0, KEY_READ, &key) ==
                        ERROR_SUCCESS;
    if (opened) RegQueryValueEx(key, "Interval", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    HKEY written = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora", 0, nullptr, REG_OPTION_NON_VOLATILE,
                   KEY_ALL_ACCESS, nullptr, &written, nullptr);
    return true;
  }));
  struct stat status;
  // lstat examines the entry without opening it, so the check itself cannot block.
  ASSERT_EQ(::lstat(UserHivePath().c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST_F(SettingsFileSafetyTest, StaleTemporaryFilesOfInterruptedWritesAreRemoved) {
  const std::string folder = ConfigHome() + "/vellora";
  // The two names to be removed end in six letters or digits after "tmp-". "notmine" has seven,
  // and the machine.reg file belongs to a different hive, so both must survive.
  WriteText(folder + "/.user.reg.tmp-AbC123", "half a file");
  WriteText(folder + "/.user.reg.tmp-zz9Yx0", "");
  WriteText(folder + "/.user.reg.tmp-notmine", "kept: not a name of ours");
  WriteText(folder + "/.machine.reg.tmp-Q1w2E3", "kept: another file's write");
  HKEY key = CreateKey(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora");
  ASSERT_EQ(SetDword(key, "Interval", 5), ERROR_SUCCESS);
  RegCloseKey(key);
  std::vector<std::string> names = FilesIn(folder);
  // Directory order is unspecified, so the names are sorted before comparing. The dot sorts before
  // letters, which puts the hidden files first.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".machine.reg.tmp-Q1w2E3", ".user.reg.tmp-notmine", "user.reg",
                                             "user.reg.lock"}));
}

TEST_F(SettingsFileSafetyTest, LinkedSettingsFileIsWrittenThroughAndStaysALink) {
  // A relative link into another folder, as dotfile managers make them.
  const std::string dotfiles = ConfigHome() + "/dotfiles";
  // The fixture does not clear this folder, so the test does it here and again at its end.
  std::filesystem::remove_all(dotfiles);
  WriteText(dotfiles + "/vellora-user.reg", "");
  std::filesystem::create_directories(ConfigHome() + "/vellora");
  // A relative link is resolved from the folder that holds it, so this leads from vellora up to
  // ConfigHome and down into dotfiles.
  ASSERT_EQ(::symlink("../dotfiles/vellora-user.reg", UserHivePath().c_str()), 0);
  // Named after the link's target and placed beside it. The check on the folder below requires
  // that cleaning up happens there as well.
  WriteText(dotfiles + "/.vellora-user.reg.tmp-k1l2m3", "left by a killed write");

  HKEY key = CreateKey(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora");
  ASSERT_EQ(SetString(key, "Path of Wallpaper", "/pictures"), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, "Interval", 7), ERROR_SUCCESS);
  RegCloseKey(key);

  struct stat status;
  // stat would follow the link and report the target; lstat shows whether the link itself is still
  // there.
  ASSERT_EQ(::lstat(UserHivePath().c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link was replaced by a file";
  const std::string target = ReadText(dotfiles + "/vellora-user.reg");
  EXPECT_NE(target.find("/pictures"), std::string::npos) << target;
  // This also shows that no lock file is left in the target's folder.
  EXPECT_EQ(FilesIn(dotfiles), std::vector<std::string>{"vellora-user.reg"}) << "temporary files left behind";

  HKEY reread = nullptr;
  // Opening by path again reads through the link.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora", 0, KEY_READ, &reread), ERROR_SUCCESS);
  EXPECT_EQ(QueryBytes(reread, "Interval"), (std::vector<BYTE>{7, 0, 0, 0}));
  RegCloseKey(reread);
  std::filesystem::remove_all(dotfiles);
}

}  // namespace
