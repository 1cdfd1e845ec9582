// Work that another thread (the listener answering the command tool) needs done on the main
// thread, where the show's state and settings change: the asker posts it to the main window
// and waits, a bounded time, for its answer. Work whose asker gave up waiting is not done
// later; a main window that is busy ending never keeps the asker (and so its own end) waiting.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/user/user.h"

inline constexpr UINT WM_MAIN_THREAD_CALL = WM_USER + 23;  // lParam: the call

class CMainThreadCalls {
 public:
  using Work = std::function<std::string()>;
  // On the asking thread: posts `work` to `mainWindow` and waits for its answer; none when
  // the window did not answer within `limit`.
  std::optional<std::string> Ask(HWND mainWindow, Work work,
                                 std::chrono::milliseconds limit = std::chrono::milliseconds(3000));
  // On the main thread: does the work of `call`, unless its asker gave up.
  void Run(LPARAM call);

 private:
  struct Open {
    Work work;                          // taken by Run
    std::optional<std::string> answer;  // set by Run
  };
  std::mutex lock_;
  std::condition_variable answered_;
  std::int32_t nextCall_ = 1;                 // under lock_
  std::map<std::int32_t, Open> open_;         // under lock_: asked, not yet collected
};
