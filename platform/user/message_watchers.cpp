#include "platform/user/message_watchers.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace platform::user {
namespace {

// A watcher sends nothing after its request: anything readable is its end (or garbage).
bool Departed(int fd) {
  pollfd probe{fd, POLLIN, 0};
  return ::poll(&probe, 1, 0) == 1 && (probe.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

bool SendWhole(int fd, const std::string& text) {
  for (;;) {
    const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno == EINTR) continue;
    return sent == static_cast<ssize_t>(text.size());
  }
}

}  // namespace

void MessageWatchers::DropDeparted() {
  std::erase_if(watchers_, [](const kernel::UniqueFd& watcher) { return Departed(watcher.Get()); });
}

bool MessageWatchers::Join(kernel::UniqueFd& connection, const std::string& answer, std::size_t most) {
  std::lock_guard guard(lock_);
  DropDeparted();
  if (watchers_.size() >= most) return false;
  // A fresh connection's buffer takes the answer whole; one that cannot has gone.
  if (SendWhole(connection.Get(), answer + "\n")) watchers_.push_back(std::move(connection));
  return true;
}

void MessageWatchers::Publish(const std::string& line) {
  const std::string text = line + "\n";
  std::lock_guard guard(lock_);
  // A line cut short would run into the next: such a watcher goes.
  std::erase_if(watchers_, [&](const kernel::UniqueFd& watcher) { return !SendWhole(watcher.Get(), text); });
}

void MessageWatchers::CloseAll() {
  std::lock_guard guard(lock_);
  watchers_.clear();
}

}  // namespace platform::user
