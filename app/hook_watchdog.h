// Timer 1 checks every 2000 ms that the hooks in the shell still answer (an echo of the TEST
// message arrived since the last check) and installs them again when they do not; timer 2
// finishes hiding the main window after the start and then runs the same check once.
#pragma once

#include <atomic>

#include "platform/user/user.h"

inline constexpr UINT_PTR kHookTimer = 1;
inline constexpr UINT_PTR kHideTimer = 2;

class CHookWatchdog {
 public:
  explicit CHookWatchdog(HWND mainWindow) : mainWindow_(mainWindow) {}

  // "Quorrel_TEST" arrived.
  void OnEcho() { ++echoCount_; }
  LONG EchoCount() const { return echoCount_.load(); }
  // WM_TIMER: 1 runs the check; 2 restores the extended style, moves the window to (0, 0)
  // at 1 x 1, hides it, stops timer 2 and then runs the check for itself.
  void OnTimer(UINT_PTR id, LONG savedExStyle);
  // Removes the hooks and installs them on the icon view found now; posts it a TEST message.
  void Reinstall();

 private:
  void Check(UINT_PTR timer);

  HWND mainWindow_;
  std::atomic<LONG> echoCount_{0};
};

// Hooks the icon view for `mainWindow`, retrying every 200 ms while the library reports
// failure (at most 25 times, then the next check tries again).
void InstallHooksOnIconView(HWND mainWindow);
// The start's second watched window: the Active Desktop's HTML window once found, else none.
void WatchActiveDesktop();
