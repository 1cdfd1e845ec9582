/*
 * Reads inotify events on a separate thread and reduces them to two times, the first and the
 * latest change, which TakeSettledChange weighs against quiet_ and longest_. WatchFolders ends the
 * former reader before it opens a new queue; Stop and the destructor end it as well. controlLock_
 * serialises starting and stopping, while changeLock_ covers the times shared with the reader.
 */
#include "platform/crt/folder_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace platform::files {

namespace {

// What changes the list of a folder, or a file in it: writing counts too, so that a picture
// being copied in is taken once the copy has gone quiet.
constexpr std::uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                         IN_MODIFY | IN_DELETE_SELF | IN_MOVE_SELF;

void CloseIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

FolderWatch::FolderWatch(Clock::duration quiet, Clock::duration longest) : quiet_(quiet), longest_(longest) {}

FolderWatch::~FolderWatch() { Stop(); }

bool FolderWatch::WatchFolders(const std::vector<std::string>& folders) {
  std::lock_guard control(controlLock_);
  StopReading();
  queue_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  bool any = false;
  if (queue_ >= 0 && wake_ >= 0) {
    for (const std::string& folder : folders) {
      if (::inotify_add_watch(queue_, folder.c_str(), kWatchedEvents | IN_ONLYDIR) >= 0) any = true;
    }
  }
  if (!any) {
    CloseIfOpen(queue_);
    CloseIfOpen(wake_);
    return false;
  }
  // The descriptors are passed by value, so the reader never needs controlLock_, which is held
  // while it is being joined.
  reader_ = std::thread(&FolderWatch::ReadUntilWoken, this, queue_, wake_);
  return true;
}

bool FolderWatch::TakeSettledChange(Clock::time_point now) {
  std::lock_guard guard(changeLock_);
  if (!firstChange_) return false;
  // With quiet 2 s and longest 10 s, changes at 0 s and 9 s are not settled at 9.5 s, but are at
  // 10 s although the last is just 1 s old.
  if (now - lastChange_ < quiet_ && now - *firstChange_ < longest_) return false;
  firstChange_.reset();
  return true;
}

void FolderWatch::Stop() {
  std::lock_guard control(controlLock_);
  StopReading();
}

void FolderWatch::StopReading() {
  if (reader_.joinable()) {
    const std::uint64_t one = 1;
    if (::write(wake_, &one, sizeof one) != static_cast<ssize_t>(sizeof one)) {
      // An event counter only refuses a write at its limit, which one write never reaches.
    }
    // Join before closing, or the reader could poll a descriptor number already reused.
    // changeLock_ must not be held yet, since the reader may be waiting for it in NoteChange.
    reader_.join();
  }
  CloseIfOpen(queue_);
  CloseIfOpen(wake_);
  std::lock_guard guard(changeLock_);
  firstChange_.reset();
}

void FolderWatch::ReadUntilWoken(int queue, int wake) {
  alignas(inotify_event) std::array<char, 16384> buffer;
  std::array<pollfd, 2> waits{pollfd{queue, POLLIN, 0}, pollfd{wake, POLLIN, 0}};
  for (;;) {
    if (::poll(waits.data(), waits.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (waits[1].revents != 0) return;
    bool read = false;
    // The queue is non-blocking, so this drains it until read fails. The events' contents are not
    // examined; it matters only that some came.
    for (;;) {
      const ssize_t length = ::read(queue, buffer.data(), buffer.size());
      if (length < 0 && errno == EINTR) continue;
      if (length <= 0) break;  // nothing more queued
      read = true;
    }
    if (read) NoteChange();
    if (waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return;
  }
}

void FolderWatch::NoteChange() {
  const Clock::time_point now = Clock::now();
  std::lock_guard guard(changeLock_);
  // Later changes leave the first time alone, so a steady stream cannot keep pushing back the
  // longest_ limit.
  if (!firstChange_) firstChange_ = now;
  lastChange_ = now;
}

}  // namespace platform::files
