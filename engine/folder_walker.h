// A depth-first walk through a folder tree: the files of a folder first, in the order the
// file system lists them, then each subfolder in that order. Nothing is sorted.
#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

constexpr std::size_t kWalkPathBufferSize = 260;  // a path has at most 259 bytes

class CFolderWalker {
 public:
  CFolderWalker();
  virtual ~CFolderWalker();
  // Called for the root and for each subfolder entered; `parentPath` is null for the root.
  virtual void OnFolder(const char* path, const char* parentPath);
  // Called for each entry that is not a folder; false stops the walk.
  virtual bool OnFile(const char* path);

  // Walks `folder` (ending with '/') for the names matching `pattern` ("*.*" matches every
  // name). False when an OnFile answered false. Each folder is entered at most once (by
  // device and inode), so links that lead back into the tree end their branch.
  bool Walk(const char* folder, const char* pattern);

 protected:
  char rootPath_[kWalkPathBufferSize];

 private:
  // A subfolder met while the files were visited, entered after them.
  struct Subfolder {
    std::string name;
    dev_t device;
    ino_t inode;
  };

  bool WalkFolder(std::string& folder, const char* pattern);
  // One pass over the folder's listing: the files go to OnFile, the subfolders are noted in
  // listing order for VisitSubfolders.
  bool VisitFiles(std::string& folder, const char* pattern, std::vector<Subfolder>& subfolders);
  bool VisitSubfolders(std::string& folder, const char* pattern, const std::vector<Subfolder>& subfolders);
  // Records a folder as entered; false when it was entered before.
  bool MarkEntered(dev_t device, ino_t inode);

  std::set<std::pair<dev_t, ino_t>> enteredFolders_;
  int depth_ = 0;
};
