// A folder's entries, ordered by name with letter case ignored (name_order.h), whatever
// order the file system keeps them in.
#pragma once

#include <string>
#include <vector>

#include "platform/crt/file_identity.h"

namespace platform::files {

enum class EntryKind {
  kFile,    // anything that is not a folder: a plain file, a device, a socket
  kFolder,  // a folder, directly or through a link
  kBroken,  // a link that leads nowhere (or to nothing this process may look at)
};

struct FolderEntry {
  std::string name;
  EntryKind kind = EntryKind::kFile;
  bool throughLink = false;  // the name is a symbolic link; kind and identity are its target's
  FileIdentity identity;     // of the entry itself (its target for a link); zero when broken
};

// The entries of `folder` other than "." and "..", in name order. Empty when the folder
// cannot be read. A plain file's identity comes from the listing itself (no status call per
// file), so a listing of a large folder costs about what reading it costs.
std::vector<FolderEntry> ListFolderByName(const std::string& folder);

// The identity of what `path` names, following links; false when it cannot be looked at.
bool IdentityOf(const std::string& path, FileIdentity& identity);

// True when `name` matches the wildcard `pattern` with letter case ignored; "*.*" and "*"
// match every name, with or without a dot.
bool NameMatchesPattern(const char* name, const char* pattern);

}  // namespace platform::files
