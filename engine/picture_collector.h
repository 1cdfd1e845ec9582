// Collects the picture files found by a folder walk, in the order they were found. A file
// reached by several names (links, by device and inode) is collected once, under the first.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/folder_walker.h"
#include "engine/picture_list_paths.h"

class CPictureCollector : public CFolderWalker {
 public:
  // `moreFormats`: today's picture files count too (the "More Formats" setting).
  explicit CPictureCollector(bool moreFormats = false) : moreFormats_(moreFormats) {}

  // Keeps a copy of the path when it names a picture file not collected before; always
  // goes on.
  bool OnFile(const char* path) override;
  // Notes each folder entered, root included, so that the list can watch them.
  void OnFolder(const char* path, const char* parentPath) override;

  CPictureListPaths& Paths() { return paths_; }
  const CPictureListPaths& Paths() const { return paths_; }
  const std::vector<std::string>& Folders() const { return folders_; }
  // Today's picture files passed over because "More Formats" is off, counted by extension.
  const std::map<std::string, std::size_t>& NotShown() const { return notShown_; }

 private:
  bool moreFormats_;
  CPictureListPaths paths_;  // each path takes its own length, packed with the others
  IdentitySet collectedFiles_;
  std::vector<std::string> folders_;  // in the order they were entered
  std::map<std::string, std::size_t> notShown_;
};
