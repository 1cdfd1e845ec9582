// Collects the picture files found by a folder walk, in the order they were found.
#pragma once

#include <string>
#include <vector>

#include "engine/folder_walker.h"

class CPictureCollector : public CFolderWalker {
 public:
  // Keeps a copy of the path when it names a picture file; always goes on.
  bool OnFile(const char* path) override;

  std::vector<std::string>& Paths() { return paths_; }
  const std::vector<std::string>& Paths() const { return paths_; }

 private:
  std::vector<std::string> paths_;
};
