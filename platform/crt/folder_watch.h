// Notices changes below a set of folders (files made, removed, renamed or written, folders
// made or removed). A thread of its own reads the system's change queue as events come and
// notes when they came; the owner asks now and then whether a change has settled.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform::files {

class FolderWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // A change counts as settled once nothing more happened for `quiet`, or once changes have
  // gone on for `longest` since the first (so a long copy is still taken in steps).
  FolderWatch(Clock::duration quiet, Clock::duration longest);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Watches exactly `folders` from now on (earlier ones are let go) and forgets any change
  // seen so far. Folders that cannot be watched (gone, or the system's watch limit reached)
  // are left out; false when none could be.
  bool WatchFolders(const std::vector<std::string>& folders);
  // True once when a change has settled (it is then forgotten), also when a watched folder
  // went away. `now` is a reading of Clock.
  bool TakeSettledChange(Clock::time_point now);
  // Lets every folder go; the reading thread ends.
  void Stop();

 private:
  // The reading thread: waits for events on `queue` until `wake` is written to, and notes
  // when they came.
  void ReadUntilWoken(int queue, int wake);
  void NoteChange();
  // Ends the reading thread, closes the queue and forgets any change; controlLock_ is held.
  void StopReading();

  const Clock::duration quiet_;
  const Clock::duration longest_;
  std::thread reader_;  // started and joined under controlLock_
  std::mutex controlLock_;  // guards reader_, queue_ and wake_
  int queue_ = -1;  // the system's change queue
  int wake_ = -1;   // an event counter that ends the reading thread's wait
  std::mutex changeLock_;  // guards firstChange_ and lastChange_
  std::optional<Clock::time_point> firstChange_;
  Clock::time_point lastChange_{};
};

}  // namespace platform::files
