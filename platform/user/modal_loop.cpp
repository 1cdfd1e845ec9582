// The modal run of a dialog and its end.
#include "platform/kernel/kernel.h"
#include "platform/user/dialog.h"
#include "platform/user/window_creation.h"
#include "platform/user/window_manager.h"

namespace platform::user {
namespace {

struct EndState {
  bool exists = false;
  bool ended = false;
  INT_PTR result = -1;
};

// Copies the end flag and result in one visit to the window, so the caller works on a snapshot.
// For a window that is gone, the defaults stay: not ended, result -1.
EndState ReadEndState(HWND dialog) {
  EndState state;
  state.exists = WindowManager::Instance().With(dialog, [&](WindowObject& object) {
    state.ended = object.dialogEnded;
    state.result = object.dialogResult;
  });
  return state;
}

}  // namespace

bool IsDialogEnded(HWND window) { return ReadEndState(window).ended; }

INT_PTR RunModalLoop(HWND dialog) {
  for (;;) {
    // The state is read before each wait, so an EndDialog made during the last dispatch, or before
    // the loop began, ends the run without another message.
    EndState state = ReadEndState(dialog);
    if (!state.exists) return -1;
    if (state.ended) return state.result;
    MSG message;
    BOOL got = GetMessage(&message, nullptr, 0, 0);
    if (got == -1) return -1;
    if (got == 0) {
      // This loop has consumed the WM_QUIT; posting it again with its exit code lets the enclosing
      // loop end too.
      PostQuitMessage(static_cast<int>(message.wParam));
      return -1;
    }
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
}

}  // namespace platform::user

using namespace platform::user;

// Only marks the dialog and stores the result; the window is not destroyed here, and RunModalLoop
// returns once the message in hand is done.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  DWORD threadId = 0;
  if (!WindowManager::Instance().With(dialog, [&](WindowObject& object) {
        object.dialogEnded = true;
        object.dialogResult = result;
        threadId = object.threadId;
      })) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A run on another thread may sleep in GetMessage: wake it.
  if (threadId != GetCurrentThreadId()) PostMessage(dialog, WM_NULL, 0, 0);
  return TRUE;
}
