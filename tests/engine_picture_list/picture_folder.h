// A scratch folder tree for the picture list tests, removed again at the end of each test.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/registry/registry.h"

// Makes a uniquely named temporary folder and lets a test fill it with one-byte files, folders and
// links, named relative to its root. Its lifetime bounds the tree's: the destructor deletes
// everything below the root. The free function after it sets or clears the picture index in the
// registry, which outlives the folder.
class PictureFolder {
 public:
  PictureFolder() {
    const char* home = std::getenv("VELLORA_TEST_HOME");
    std::string pattern = std::string(home ? home : "/tmp") + "/pictures-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs the string's writable buffer.
    root_ = ::mkdtemp(pattern.data());
    root_ += '/';
  }
  ~PictureFolder() {
    // The error_code overload reports failure without throwing from the destructor; links are
    // removed, not followed.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  // A copy would delete the same tree a second time.
  PictureFolder(const PictureFolder&) = delete;
  PictureFolder& operator=(const PictureFolder&) = delete;

  // Root path, ending with '/'.
  const std::string& Root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + relative; }

  void AddFile(const std::string& relative) const {
    std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
    std::ofstream(Path(relative)).put('x');
  }
  void AddFolder(const std::string& relative) const { std::filesystem::create_directories(Path(relative)); }
  void AddLink(const std::string& relative, const std::string& target) const {
    // The target is stored as given: "x.jpg" in "a/loop" resolves from "a/", not the root.
    std::filesystem::create_symlink(target, Path(relative));
  }
  void AddHardLink(const std::string& relative, const std::string& existing) const {
    std::filesystem::create_hard_link(Path(existing), Path(relative));
  }

 private:
  std::string root_;
};

// Removes the stored picture index so that each test starts from a known one.
inline void SetStoredPictureIndex(const DWORD* index) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                     &disposition) != ERROR_SUCCESS) {
    return;
  }
  // Null deletes the value; otherwise the DWORD's four bytes are written.
  if (index) {
    RegSetValueEx(key, "PID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(index), 4);
  } else {
    RegDeleteValue(key, "PID");
  }
  RegCloseKey(key);
}
