// A wake-up for the desktop's event thread that any thread may signal: an eventfd the thread
// polls beside the compositor's socket.
#pragma once

namespace platform::wayland {

class Wakeup {
 public:
  Wakeup();
  ~Wakeup();
  Wakeup(const Wakeup&) = delete;
  Wakeup& operator=(const Wakeup&) = delete;

  bool Valid() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  void Signal() const;
  // Takes the signals given so far (the thread then looks at everything once).
  void Drain() const;

 private:
  const int fd_;
};

}  // namespace platform::wayland
