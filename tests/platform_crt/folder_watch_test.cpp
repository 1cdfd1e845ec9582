#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/crt/folder_watch.h"
#include "tests/engine_picture_list/picture_folder.h"

namespace {

using platform::files::FolderWatch;
using namespace std::chrono_literals;

// Quiet and longest spans far beyond the test: whether a change counts as settled is then
// decided by the readings the test passes, never by how fast the machine is.
constexpr auto kQuiet = std::chrono::hours(1);
constexpr auto kLongest = std::chrono::hours(5);

// Waits (up to 10 s) until the watch's thread has noted a change: asked far in the future,
// any noted change has settled.
bool NotedChange(FolderWatch& watch) {
  for (int i = 0; i < 1000; ++i) {
    if (watch.TakeSettledChange(FolderWatch::Clock::now() + 2 * kLongest)) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(FolderWatchTest, AChangeSettlesOnceQuietOrAfterTheLongestSpan) {
  PictureFolder folder;
  folder.AddFolder("sub");
  FolderWatch watch(kQuiet, kLongest);
  ASSERT_TRUE(watch.WatchFolders({folder.Root(), folder.Path("sub/")}));
  EXPECT_FALSE(watch.TakeSettledChange(FolderWatch::Clock::now() + 2 * kLongest));  // nothing happened

  folder.AddFile("sub/new.jpg");
  std::this_thread::sleep_for(100ms);  // the watch's thread notes it meanwhile
  // Not quiet long enough yet, nor changing long enough: not settled, and not forgotten.
  EXPECT_FALSE(watch.TakeSettledChange(FolderWatch::Clock::now() + kQuiet / 2));
  EXPECT_TRUE(NotedChange(watch));
  EXPECT_FALSE(watch.TakeSettledChange(FolderWatch::Clock::now() + 2 * kLongest));  // taken once
}

TEST(FolderWatchTest, RemovedRenamedAndGoneFoldersCount) {
  PictureFolder folder;
  folder.AddFile("a.jpg");
  folder.AddFolder("sub");
  FolderWatch watch(kQuiet, kLongest);
  ASSERT_TRUE(watch.WatchFolders({folder.Root(), folder.Path("sub/")}));

  std::filesystem::rename(folder.Path("a.jpg"), folder.Path("b.jpg"));
  EXPECT_TRUE(NotedChange(watch));
  std::filesystem::remove(folder.Path("b.jpg"));
  EXPECT_TRUE(NotedChange(watch));
  std::filesystem::remove(folder.Path("sub"));
  EXPECT_TRUE(NotedChange(watch));
}

TEST(FolderWatchTest, WatchesOnlyWhatItIsGivenAndStopsCleanly) {
  PictureFolder folder;
  folder.AddFolder("watched");
  folder.AddFolder("other");
  FolderWatch watch(kQuiet, kLongest);
  EXPECT_FALSE(watch.WatchFolders({folder.Path("missing/")}));
  ASSERT_TRUE(watch.WatchFolders({folder.Path("missing/"), folder.Path("watched/")}));
  folder.AddFile("other/x.jpg");
  folder.AddFile("watched/y.jpg");
  EXPECT_TRUE(NotedChange(watch));
  EXPECT_FALSE(watch.TakeSettledChange(FolderWatch::Clock::now() + 2 * kLongest));

  watch.Stop();
  folder.AddFile("watched/z.jpg");
  EXPECT_FALSE(watch.TakeSettledChange(FolderWatch::Clock::now() + 2 * kLongest));
}

}  // namespace
