// A file written aside and put in place whole: made in an open folder under a name nobody can
// have chosen before it (random, made exclusively, never through a link, mode 0600), then
// renamed over its final name, which replaces whatever has that name (a link there is replaced,
// never followed). A file that is not put in place is removed when the object goes.
#pragma once

#include <string>

#include "platform/kernel/unique_fd.h"

namespace platform::kernel {

class FreshFile {
 public:
  FreshFile() = default;
  FreshFile(const FreshFile&) = delete;
  FreshFile& operator=(const FreshFile&) = delete;
  ~FreshFile();

  // False with errno when no file can be made in `folder` (which must stay open until Commit).
  bool Create(int folder, const std::string& finalName);
  int Fd() const { return file_.Get(); }
  // Closes the file and renames it over the final name. False with errno on failure (the file
  // is then removed).
  bool Commit();

 private:
  void Remove();

  int folder_ = -1;
  std::string finalName_;
  std::string name_;  // empty once committed or removed
  UniqueFd file_;
};

}  // namespace platform::kernel
