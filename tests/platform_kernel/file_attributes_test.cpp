// GetFileAttributes: a folder, a file (through a link too), and nothing.
#include "platform/kernel/file_attributes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/kernel/kernel.h"

namespace {

TEST(FileAttributes, FolderFileLinkAndNothing) {
  // The variable must be set before the test runs, since its value goes straight into a path.
  const std::filesystem::path root = std::filesystem::path(std::getenv("VELLORA_TEST_HOME")) / "attributes";
  std::filesystem::create_directories(root / "folder");
  std::ofstream(root / "file") << "x";
  std::filesystem::create_symlink(root / "file", root / "link");
  std::filesystem::create_symlink(root / "gone", root / "dangling");

  EXPECT_EQ(GetFileAttributes((root / "folder").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributes((root / "file").c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributes((root / "link").c_str()), FILE_ATTRIBUTE_NORMAL);
  // Three ways to find nothing: no entry at all, a link whose target was never made, and a path
  // that goes on below a regular file. All must give the same error code.
  for (const char* missing : {"nothing", "dangling", "file/below"}) {
    // Cleared each time so that a code left by the previous name cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(GetFileAttributes((root / missing).c_str()), INVALID_FILE_ATTRIBUTES) << missing;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << missing;
  }
  EXPECT_EQ(GetFileAttributes(nullptr), INVALID_FILE_ATTRIBUTES);
  std::filesystem::remove_all(root);
}

}  // namespace
