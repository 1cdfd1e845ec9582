// Wheel notches that another process asked for and wants to hear the effect of (the command
// tool's "next" and "previous"). The listener's thread posts the notch to the main window and
// waits, a bounded time, for the main window to say what it did; a main window that is busy
// ending never keeps the listener (and so its own end) waiting.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "app/show_decision.h"
#include "platform/wintypes.h"

inline constexpr UINT WM_NOTCH_REQUEST = WM_USER + 23;  // wParam: the wheel's; lParam: the request

class CNotchRequests {
 public:
  // On the listener's thread: posts the notch to `mainWindow` and waits for its effect; none
  // when the window did not answer within `limit`.
  std::optional<NotchEffect> Ask(HWND mainWindow, WPARAM wheel,
                                 std::chrono::milliseconds limit = std::chrono::milliseconds(3000));
  // On the main thread: the notch of `request` had `effect`.
  void Answer(LPARAM request, NotchEffect effect);

 private:
  std::mutex lock_;
  std::condition_variable answered_;
  std::int32_t nextRequest_ = 1;                       // under lock_
  std::map<std::int32_t, std::optional<NotchEffect>> open_;  // under lock_: asked, not yet collected
};

// The effect as one word on the wire ("stepped", "locked", "ended-movement", ...), and back.
const char* NotchEffectWord(NotchEffect effect);
std::optional<NotchEffect> NotchEffectFromWord(const std::string& word);
// The answer when the main window did not tell the effect in time (the notch was posted).
inline constexpr const char* kNotchUnanswered = "unanswered";
