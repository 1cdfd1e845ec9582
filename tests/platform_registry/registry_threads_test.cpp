// Several threads of one process using the registry at once.
#include <atomic>
#include <thread>

#include "tests/platform_registry/registry_test_support.h"

using namespace registry_test;

namespace {

using ThreadsTest = RegistryTest;

// Four threads store 15 values each under separate names in one key, so 60 must remain. A thread
// writing back an outdated hive would erase values of the others.
TEST_F(ThreadsTest, ThreadsWritingOneKeyLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kValuesEach = 15;
  // Threads only count their failures, and the main thread checks the sum after joining.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // `t` is captured by value because the loop changes it while the thread runs.
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < kValuesEach; ++i) {
        HKEY key = nullptr;
        std::string name = "T" + std::to_string(t) + "-" + std::to_string(i);
        // The value encodes thread and index: thread 2 with index 5 writes 205.
        DWORD value = static_cast<DWORD>(t * 100 + i);
        // The chain stops at the first failing call. Reading back directly after writing shows
        // that a thread sees its own value while others are writing.
        bool ok = RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &key, nullptr) == ERROR_SUCCESS &&
                  SetDword(key, name.c_str(), value) == ERROR_SUCCESS &&
                  QueryBytes(key, name.c_str()) ==
                      std::vector<BYTE>(reinterpret_cast<BYTE*>(&value), reinterpret_cast<BYTE*>(&value) + 4) &&
                  RegCloseKey(key) == ERROR_SUCCESS;
        if (!ok) failures.fetch_add(1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);

  // The second check is needed because a value could have been read back correctly above and still
  // be lost to a later write.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Shared", 0, KEY_READ, &key), ERROR_SUCCESS);
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kValuesEach; ++i) {
      std::string name = "T" + std::to_string(t) + "-" + std::to_string(i);
      LONG status = 0;
      QueryBytes(key, name.c_str(), &status);
      EXPECT_EQ(status, ERROR_SUCCESS) << name;
    }
  }
  RegCloseKey(key);
}

TEST_F(ThreadsTest, HandleClosedWhileAnotherThreadUsesIt) {
  HKEY shared = CreateKey(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora");
  ASSERT_EQ(SetDword(shared, "Interval", 7), ERROR_SUCCESS);
  RegCloseKey(shared);

  // The handle both threads share. The opener replaces it while the user reads, queries and closes
  // it without taking it out, so either thread may hold a handle that the other has just closed.
  std::atomic<HKEY> current{nullptr};
  std::atomic<bool> done{false};
  std::atomic<int> unexpected{0};
  std::atomic<int> opened{0};
  std::atomic<int> closed{0};
  // Both threads may try to close the same handle. Only a successful close counts, so the total
  // shows whether a handle was accepted twice or never.
  auto close = [&closed](HKEY key) {
    if (key && RegCloseKey(key) == ERROR_SUCCESS) closed.fetch_add(1);
  };
  std::thread opener([&] {
    for (int i = 0; i < 300; ++i) {
      HKEY key = nullptr;
      if (RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora", 0, KEY_READ, &key) != ERROR_SUCCESS) {
        unexpected.fetch_add(1);
        continue;
      }
      opened.fetch_add(1);
      // The exchange returns the previous handle, so the opener closes it even if the user thread
      // never saw it.
      close(current.exchange(key));
    }
    done = true;
  });
  std::thread user([&] {
    while (!done) {
      HKEY key = current.load();
      if (!key) continue;
      DWORD value = 0;
      DWORD size = sizeof value;
      LONG status = RegQueryValueEx(key, "Interval", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
      // The other thread may close the handle between load and query, so ERROR_INVALID_HANDLE is a
      // normal outcome. A success has to deliver 7; other results count as unexpected.
      if (!(status == ERROR_SUCCESS && value == 7) && status != ERROR_INVALID_HANDLE) unexpected.fetch_add(1);
      close(key);
    }
  });
  opener.join();
  user.join();
  // The last handle is still published after both threads end. If the user has already closed it,
  // this attempt fails and is not counted.
  close(current.exchange(nullptr));
  EXPECT_EQ(unexpected.load(), 0);
  EXPECT_EQ(closed.load(), opened.load()) << "every handle closes exactly once";
}

}  // namespace
