/*
 * Checks folder listing against real files: each test builds a temporary tree with PictureFolder,
 * lists a path in it and compares the result with what was put there. Expected identities come
 * from a separate stat call, so the listing is not measured against itself.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/crt/folder_listing.h"
#include "tests/engine_picture_list/picture_folder.h"

namespace {

using platform::files::EntryKind;
using platform::files::FileIdentity;
using platform::files::FolderEntry;
using platform::files::ListFolderByName;

// stat follows links, so a link's path would give its target's identity. If stat fails, the
// failure is recorded and the zeroed status is used.
FileIdentity StatusIdentity(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

TEST(FolderListingTest, ListsEachEntryByNameWithItsKindAndIdentity) {
  PictureFolder folder;
  folder.AddFile("b.jpg");
  folder.AddFile("A.txt");
  folder.AddFolder("C");
  folder.AddLink("d link", "b.jpg");
  folder.AddLink("e folder link", "C");
  folder.AddLink("f broken", "nothing");

  const std::vector<FolderEntry> entries = ListFolderByName(folder.Root());
  // This must stop the test, because the loop below indexes expected by entries.size(), and a
  // seventh entry would read past the table.
  ASSERT_EQ(entries.size(), 6u);
  struct Expected {
    const char* name;
    EntryKind kind;
    bool throughLink;
    const char* identityOf;  // the path whose status gives the identity; null when none
  };
  const Expected expected[] = {
      {"A.txt", EntryKind::kFile, false, "A.txt"},        {"b.jpg", EntryKind::kFile, false, "b.jpg"},
      {"C", EntryKind::kFolder, false, "C"},              {"d link", EntryKind::kFile, true, "b.jpg"},
      {"e folder link", EntryKind::kFolder, true, "C"},   {"f broken", EntryKind::kBroken, true, nullptr},
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, expected[i].name);
    EXPECT_EQ(entries[i].kind, expected[i].kind) << expected[i].name;
    EXPECT_EQ(entries[i].throughLink, expected[i].throughLink) << expected[i].name;
    // A broken link has no target to identify, so its identity must equal a default FileIdentity.
    const FileIdentity identity = expected[i].identityOf ? StatusIdentity(folder.Path(expected[i].identityOf)) : FileIdentity{};
    EXPECT_EQ(entries[i].identity, identity) << expected[i].name;
  }
}

TEST(FolderListingTest, AFolderThatCannotBeReadListsNothing) {
  PictureFolder folder;
  folder.AddFile("file");
  // A missing folder and a path that names a plain file both give an empty list.
  EXPECT_TRUE(ListFolderByName(folder.Path("missing/")).empty());
  EXPECT_TRUE(ListFolderByName(folder.Path("file")).empty());
}

}  // namespace
