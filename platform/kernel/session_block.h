// A small block of memory shared by the processes of one user session: a file in the session's
// runtime folder (closed to other users), mapped shared. Every process that maps it holds a
// shared lock on the file; the first (nobody else holds one) starts the block at zero, the last
// removes the file.
#pragma once

#include <cstddef>
#include <string>

#include "platform/kernel/unique_fd.h"

namespace platform::kernel {

class SessionBlock {
 public:
  // Maps `size` bytes under `name` in the runtime folder; Data() is null when the folder is
  // refused or the file cannot be had (the reason once on standard error).
  SessionBlock(std::string name, std::size_t size);
  ~SessionBlock();
  SessionBlock(const SessionBlock&) = delete;
  SessionBlock& operator=(const SessionBlock&) = delete;

  void* Data() const { return data_; }
  // Where the block lives, for messages.
  std::string Path() const;

 private:
  bool Join(int folder);

  std::string name_;
  std::size_t size_;
  UniqueFd folder_;
  UniqueFd file_;
  void* data_ = nullptr;
};

}  // namespace platform::kernel
