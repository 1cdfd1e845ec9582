// A test's own runtime folder: $XDG_RUNTIME_DIR points at a fresh folder below the test
// program's home while the object lives (restored after), so a test can plant what it likes in
// the place of the runtime folder without touching the program's other tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

class RuntimeFolderScope {
 public:
  explicit RuntimeFolderScope(const std::string& name) {
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    previous_ = previous ? previous : "";
    const char* home = std::getenv("VELLORA_TEST_HOME");
    runtime_ = std::string(home ? home : "/tmp") + "/" + name;
    std::filesystem::remove_all(runtime_);
    std::filesystem::create_directories(runtime_);
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  ~RuntimeFolderScope() {
    if (previous_.empty()) {
      ::unsetenv("XDG_RUNTIME_DIR");
    } else {
      ::setenv("XDG_RUNTIME_DIR", previous_.c_str(), 1);
    }
    std::error_code ignored;
    std::filesystem::remove_all(runtime_, ignored);
  }
  RuntimeFolderScope(const RuntimeFolderScope&) = delete;
  RuntimeFolderScope& operator=(const RuntimeFolderScope&) = delete;

  // $XDG_RUNTIME_DIR itself, and the program's folder in it (not made here).
  const std::string& Runtime() const { return runtime_; }
  std::string ProgramFolder() const { return runtime_ + "/vellora"; }

 private:
  std::string previous_;
  std::string runtime_;
};

}  // namespace testsupport
