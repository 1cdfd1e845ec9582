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
  std::vector<Subfolder> subfolders;
  if (!VisitFiles(folder, pattern, subfolders)) return false;
  return VisitSubfolders(folder, pattern, subfolders);
}

bool CFolderWalker::VisitFiles(std::string& folder, const char* pattern, std::vector<Subfolder>& subfolders) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return true;
  const std::size_t folderLength = folder.size();
  bool goOn = true;
  while (goOn) {
    const dirent* entry = ::readdir(dir);
    if (!entry) break;
    if (IsDotEntry(entry->d_name)) continue;
    const std::size_t nameLength = std::strlen(entry->d_name);
    struct stat status;
    if (FolderStatus(dir, *entry, status)) {
      if (FitsPathBuffer(folderLength + nameLength + 1)) {
        subfolders.push_back(Subfolder{entry->d_name, status.st_dev, status.st_ino});
      }
      continue;
    }
    if (!NameMatchesPattern(entry->d_name, pattern) || !FitsPathBuffer(folderLength + nameLength)) continue;
    folder.append(entry->d_name, nameLength);
    goOn = OnFile(folder.c_str());
    folder.resize(folderLength);
  }
  ::closedir(dir);
  return goOn;
}

bool CFolderWalker::VisitSubfolders(std::string& folder, const char* pattern, const std::vector<Subfolder>& subfolders) {
  for (const Subfolder& entry : subfolders) {
    if (!MarkEntered(entry.device, entry.inode)) continue;  // reached before: a link back
    std::string subfolder = folder + entry.name + '/';
    OnFolder(subfolder.c_str(), folder.c_str());
    if (!WalkFolder(subfolder, pattern)) return false;
  }
  return true;
}

bool CFolderWalker::MarkEntered(dev_t device, ino_t inode) {
  return enteredFolders_.emplace(device, inode).second;
}
