// A depth-first walk through a folder tree: the files of a folder first, in the order the
// platform lists them (by name, letter case ignored), then each subfolder in that order.
#pragma once

#include <string>
#include <vector>

#include "platform/crt/file_identity.h"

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
  using Identity = platform::files::FileIdentity;
  using IdentitySet = platform::files::FileIdentitySet;

  // During OnFile: the device and inode of the file (a link's target), or null for a link
  // that leads nowhere.
  const Identity* CurrentFileIdentity() const { return currentFile_; }

  char rootPath_[kWalkPathBufferSize];

 private:

  // A subfolder met while the files were visited, entered after them.
  struct Subfolder {
    std::string name;
    Identity identity;
  };

  bool WalkFolder(std::string& folder, const char* pattern);
  // One pass over the folder's listing: the files go to OnFile, the subfolders are noted in
  // listing order for VisitSubfolders.
  bool VisitFiles(std::string& folder, const char* pattern, std::vector<Subfolder>& subfolders);
  bool VisitSubfolders(std::string& folder, const char* pattern, const std::vector<Subfolder>& subfolders);
  // Records a folder as entered; false when it was entered before.
  bool MarkEntered(const Identity& folder);

  IdentitySet enteredFolders_;
  const Identity* currentFile_ = nullptr;
  int depth_ = 0;
};
