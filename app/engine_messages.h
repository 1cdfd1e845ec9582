// The main window's private messages and the states of the show.
#pragma once

#include "platform/user/user.h"

// Posted by the workers (and sent once by the redraw) to the main window; wParam a code.
inline constexpr UINT WM_ENGINE = WM_USER + 6;           // 1030
inline constexpr UINT WM_CLOSE_REQUEST = WM_USER + 22;   // 1046
inline constexpr UINT WM_TRAY_NOTIFY = WM_USER + 201;    // 1225

// Codes of WM_ENGINE; 3, 5 and any other value are ignored.
inline constexpr WPARAM ENG_SHOWN = 0;      // lParam: show mode now on screen, 0 when nothing was shown
inline constexpr WPARAM ENG_MOVE_DONE = 1;  // lParam: 1 when the movement failed, else 0
inline constexpr WPARAM ENG_IDLE = 2;       // 30 seconds without desktop activity
inline constexpr WPARAM ENG_INTERVAL = 4;   // the interval has elapsed
inline constexpr WPARAM ENG_REDRAW = 6;     // the surfaces were rebuilt or the desktop colour changed

// What the show is doing.
enum class ShowState : LONG {
  Idle = 0,
  Changing = 1,
  AutoMoving = 2,
  Panning = 3,
};

// What the end of the running change leads to.
enum class PendingChange : LONG {
  None = 0,
  UserActive = 1,
  ChangeAfterMove = 4,
};
