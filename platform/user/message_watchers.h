// Internal: the connections that watch the listener's events. The listener's thread adds them;
// any thread publishes an event line to all of them. A line goes to a watcher at once or not at
// all: a watcher that went away or stopped reading is dropped, never waited for.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/unique_fd.h"

namespace platform::user {

class MessageWatchers {
 public:
  // Sends `answer` (and its newline) on the connection and takes it, in one step after dropping
  // the watchers that left: an event published meanwhile comes after the answer, or, published
  // before it, not at all. False (nothing sent, the connection left with the caller) when `most`
  // watch already.
  bool Join(kernel::UniqueFd& connection, const std::string& answer, std::size_t most);
  // Sends `line` and its newline to every watcher.
  void Publish(const std::string& line);
  // Closes every watcher's connection: they see the end of the watch.
  void CloseAll();

 private:
  void DropDeparted();  // with `lock_` held

  std::mutex lock_;
  std::vector<kernel::UniqueFd> watchers_;  // under lock_
};

}  // namespace platform::user
