// Collects the picture files found by a folder walk, in the order they were found.
#pragma once

#include "engine/folder_walker.h"
#include "engine/picture_list_paths.h"

class CPictureCollector : public CFolderWalker {
 public:
  // Keeps a copy of the path when it names a picture file; always goes on.
  bool OnFile(const char* path) override;

  CPictureListPaths& Paths() { return paths_; }
  const CPictureListPaths& Paths() const { return paths_; }

 private:
  CPictureListPaths paths_;  // each path takes its own length, packed with the others
};
