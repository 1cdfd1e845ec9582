// The session's shared block: one copy for every holder, a fresh start for the first, nothing
// taken over from a file that others could have planted or may read.
#include "platform/kernel/session_block.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/kernel/runtime_folder.h"

namespace {

using platform::kernel::SessionBlock;

// Opens the runtime folder first, because the tests put files there before any SessionBlock has
// had a chance to make it.
std::string PathOf(const std::string& name) {
  platform::kernel::OpenRuntimeFolder();  // made when missing
  return platform::kernel::RuntimeFolderPath() + "/" + name;
}

// Uses lstat so that a link counts as present in its own right, even if its target is gone.
bool Exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// Follows links, so for a planted link it returns the target's text. A folder gets a fixed marker,
// and a missing file reads as an empty string.
std::string Contents(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return "(a folder)";
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SessionBlock, HoldersShareOneCopyThatTheFirstStartsAtZeroAndTheLastRemoves) {
  const std::string path = PathOf("block-shared");
  {
    std::ofstream stale(path, std::ios::binary);
    stale << "left by a run that was killed";
  }
  ::chmod(path.c_str(), 0600);
  {
    // The stale file is the user's own with mode 0600, so it is acceptable as a block; only its
    // old contents must not survive. The second holder comes while the first lives and must not
    // zero the block again.
    SessionBlock first("block-shared", 16);
    ASSERT_NE(first.Data(), nullptr);
    const auto* bytes = static_cast<const unsigned char*>(first.Data());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i << " of a stale block";
    SessionBlock second("block-shared", 16);
    ASSERT_NE(second.Data(), nullptr);
    // 12 characters and the terminating zero make 13 bytes, which fit the block's 16.
    std::memcpy(first.Data(), "seen by both", 13);
    EXPECT_STREQ(static_cast<const char*>(second.Data()), "seen by both");
    EXPECT_EQ(first.Path(), path);
  }
  EXPECT_FALSE(Exists(path)) << "the last holder removes the block";
}

// What may lie in the block's place before the first holder comes: none of it is used.
struct Planted {
  const char* what;
  void (*plant)(const std::string& path, const std::string& target);
};

TEST(SessionBlock, NothingPlantedInItsPlaceIsUsedOrWrittenThrough) {
  const Planted cases[] = {
      {"a link", [](const std::string& path, const std::string& target) { ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0); }},
      {"a file others may read and write",
       [](const std::string& path, const std::string&) {
         std::ofstream(path, std::ios::binary) << "planted contents";
         // Set explicitly, because the umask would normally strip the write bits for others when
         // the file is made.
         ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
       }},
      {"a folder", [](const std::string& path, const std::string&) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); }},
  };
  const std::string target = ::testing::TempDir() + "/session-block-target";
  for (const Planted& planted : cases) {
    SCOPED_TRACE(planted.what);
    std::ofstream(target, std::ios::binary) << "target contents";
    const std::string path = PathOf("block-planted");
    planted.plant(path, target);
    // Taken after planting, so the comparison below covers each kind alike: the link through its
    // target, the file by its text, the folder by its marker.
    const std::string before = Contents(path);
    {
      SessionBlock block("block-planted", 16);
      EXPECT_EQ(block.Data(), nullptr);
    }
    EXPECT_EQ(Contents(target), "target contents");
    EXPECT_TRUE(Exists(path)) << "what another put there is left alone";
    EXPECT_EQ(Contents(path), before);
    ::unlink(path.c_str());
    ::rmdir(path.c_str());
  }
}

TEST(SessionBlock, AFileOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  const std::string path = PathOf("block-foreign");
  std::ofstream(path, std::ios::binary) << "planted";
  // The mode is already private, which leaves the owner as the only ground for refusing the file.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  {
    SessionBlock block("block-foreign", 16);
    EXPECT_EQ(block.Data(), nullptr);
  }
  EXPECT_EQ(Contents(path), "planted");
  ::unlink(path.c_str());
}

}  // namespace
