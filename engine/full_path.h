// Full-path resolution of a folder name, without asking the file system.
#pragma once

#include <string>

// `path` made absolute against the current directory, with "." and ".." steps and repeated
// slashes folded away; links are not followed. False when the current directory is unknown
// or the result does not fit `limit` bytes with its terminator.
bool ResolveFullPath(const char* path, std::string& resolved, std::size_t limit);
