#include "engine/folder_walker.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <cstring>

namespace {

// "*.*" (and "*") match every name, with or without a dot.
bool NameMatchesPattern(const char* name, const char* pattern) {
  if (!pattern || std::strcmp(pattern, "*.*") == 0 || std::strcmp(pattern, "*") == 0) return true;
  return ::fnmatch(pattern, name, FNM_CASEFOLD) == 0;
}

bool IsDotEntry(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// True when the entry is a folder, directly or through a link; `status` then describes the
// folder itself. A link that leads nowhere is not a folder.
bool FolderStatus(DIR* dir, const dirent& entry, struct stat& status) {
  if (entry.d_type != DT_DIR && entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  if (::fstatat(::dirfd(dir), entry.d_name, &status, 0) != 0) return false;
  return S_ISDIR(status.st_mode);
}

// Whether the entry is a folder, without asking the file system when the listing says.
bool IsFolderEntry(DIR* dir, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat status;
  return FolderStatus(dir, entry, status);
}

// A path of `length` bytes fits the 260-byte buffers with its terminator.
bool FitsPathBuffer(std::size_t length) { return length < kWalkPathBufferSize; }

}  // namespace

CFolderWalker::CFolderWalker() { std::memset(rootPath_, 0, sizeof rootPath_); }

CFolderWalker::~CFolderWalker() = default;

void CFolderWalker::OnFolder(const char*, const char*) {}

bool CFolderWalker::OnFile(const char*) { return true; }

bool CFolderWalker::Walk(const char* folder, const char* pattern) {
  std::string path = folder ? folder : "";
  if (depth_ == 0) {
    enteredFolders_.clear();
    std::strncpy(rootPath_, path.c_str(), kWalkPathBufferSize - 1);
    rootPath_[kWalkPathBufferSize - 1] = '\0';
    struct stat status;
    if (::stat(path.c_str(), &status) == 0) MarkEntered(status.st_dev, status.st_ino);
  }
  ++depth_;
  const bool completed = WalkFolder(path, pattern);
  --depth_;
  return completed;
}

bool CFolderWalker::WalkFolder(std::string& folder, const char* pattern) {
  if (!VisitFiles(folder, pattern)) return false;
  return VisitSubfolders(folder, pattern);
}

bool CFolderWalker::VisitFiles(std::string& folder, const char* pattern) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return true;
  const std::size_t folderLength = folder.size();
  bool goOn = true;
  while (goOn) {
    const dirent* entry = ::readdir(dir);
    if (!entry) break;
    if (!NameMatchesPattern(entry->d_name, pattern) || IsFolderEntry(dir, *entry)) continue;
    if (!FitsPathBuffer(folderLength + std::strlen(entry->d_name))) continue;
    folder.append(entry->d_name);
    goOn = OnFile(folder.c_str());
    folder.resize(folderLength);
  }
  ::closedir(dir);
  return goOn;
}

bool CFolderWalker::VisitSubfolders(std::string& folder, const char* pattern) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return true;
  bool goOn = true;
  while (goOn) {
    const dirent* entry = ::readdir(dir);
    if (!entry) break;
    if (IsDotEntry(entry->d_name)) continue;
    struct stat status;
    if (!FolderStatus(dir, *entry, status)) continue;
    if (!FitsPathBuffer(folder.size() + std::strlen(entry->d_name) + 1)) continue;
    if (!MarkEntered(status.st_dev, status.st_ino)) continue;  // reached before: a link back
    std::string subfolder = folder + entry->d_name + '/';
    OnFolder(subfolder.c_str(), folder.c_str());
    goOn = WalkFolder(subfolder, pattern);
  }
  ::closedir(dir);
  return goOn;
}

bool CFolderWalker::MarkEntered(dev_t device, ino_t inode) {
  return enteredFolders_.emplace(device, inode).second;
}
