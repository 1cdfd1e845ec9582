/*
 * Walks a folder tree by recursion: Walk prepares the root, WalkFolder visits the files and then
 * the subfolders, and VisitSubfolders calls WalkFolder for each folder not entered before. A false
 * from OnFile is passed up through the levels to Walk.
 */
#include "engine/folder_walker.h"

#include <cstring>

#include "platform/crt/folder_listing.h"

namespace {

using platform::files::EntryKind;
using platform::files::FolderEntry;

// A path of `length` bytes fits the 260-byte buffers with its terminator.
bool FitsPathBuffer(std::size_t length) { return length < kWalkPathBufferSize; }

// A link that leads nowhere has no identity to compare: it is visited like a file of its own.
bool HasIdentity(const FolderEntry& entry) { return entry.kind != EntryKind::kBroken; }

}  // namespace

CFolderWalker::CFolderWalker() { std::memset(rootPath_, 0, sizeof rootPath_); }

CFolderWalker::~CFolderWalker() = default;

void CFolderWalker::OnFolder(const char*, const char*) {}

bool CFolderWalker::OnFile(const char*) { return true; }

bool CFolderWalker::Walk(const char* folder, const char* pattern) {
  std::string path = folder ? folder : "";
  // A Walk started from inside a callback keeps the root path and the set of entered folders of
  // the outer one.
  if (depth_ == 0) {
    enteredFolders_.Clear();
    std::strncpy(rootPath_, path.c_str(), kWalkPathBufferSize - 1);
    // strncpy writes no terminator when the path fills all 259 bytes it may copy.
    rootPath_[kWalkPathBufferSize - 1] = '\0';
    Identity root;
    // Marking the root stops a link back to it. If its identity cannot be read, the walk goes on
    // without the mark.
    if (platform::files::IdentityOf(path, root)) MarkEntered(root);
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
  const std::size_t folderLength = folder.size();
  for (FolderEntry& entry : platform::files::ListFolderByName(folder)) {
    const std::size_t nameLength = entry.name.size();
    if (entry.kind == EntryKind::kFolder) {
      // The extra byte is the closing slash: a folder of 200 bytes takes a name of 58 (259 in
      // all), while one of 59 is skipped.
      if (FitsPathBuffer(folderLength + nameLength + 1)) subfolders.push_back(Subfolder{std::move(entry.name), entry.identity});
      continue;
    }
    if (!platform::files::NameMatchesPattern(entry.name.c_str(), pattern) || !FitsPathBuffer(folderLength + nameLength)) {
      continue;
    }
    folder.append(entry.name);
    // Points into the listing entry, so it is cleared as soon as OnFile returns.
    currentFile_ = HasIdentity(entry) ? &entry.identity : nullptr;
    const bool goOn = OnFile(folder.c_str());
    currentFile_ = nullptr;
    // The name is cut off before the answer is tested, so the caller gets its folder path back
    // unchanged in either case.
    folder.resize(folderLength);
    if (!goOn) return false;
  }
  return true;
}

bool CFolderWalker::VisitSubfolders(std::string& folder, const char* pattern, const std::vector<Subfolder>& subfolders) {
  for (const Subfolder& entry : subfolders) {
    if (!MarkEntered(entry.identity)) continue;  // reached before: a link back
    std::string subfolder = folder + entry.name + '/';
    OnFolder(subfolder.c_str(), folder.c_str());
    if (!WalkFolder(subfolder, pattern)) return false;
  }
  return true;
}

bool CFolderWalker::MarkEntered(const Identity& folder) { return enteredFolders_.Insert(folder); }
