// The window system: windows and their classes, one message queue per thread, sent, posted
// and thread messages, registered messages, timers, modal dialog runs and window hooks.
//
// Threads. A window belongs to the thread that created it; its procedure runs only on that
// thread. A thread gets its queue the first time it uses any function of this header (or has
// a window); when the thread ends, its windows, timers and hooks go with it, silently.
// SendMessage to a window of the calling thread is a direct call; to a window of another
// thread it waits until that thread has handled the message, and while it waits the calling
// thread keeps handling messages sent to its own windows, so two threads that send to each
// other never deadlock. Every wait goes through the platform clock (time scale) and is a
// suspension point of the kernel's SuspendThread.
#pragma once

#include <cstdint>

#include "platform/user/user_constants.h"
#include "platform/wintypes.h"

using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using HOOKPROC = LRESULT (*)(int code, WPARAM, LPARAM);

// The message sent to every top-level window (PostMessage and SendNotifyMessage only).
inline HWND const HWND_BROADCAST = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0xFFFF));
inline HWND const HWND_TOP = nullptr;
inline HWND const HWND_BOTTOM = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(1));
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2));

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
using LPMSG = MSG*;

// What a WH_CALLWNDPROC hook receives as lParam (in this field order).
struct CWPSTRUCT {
  LPARAM lParam;
  WPARAM wParam;
  UINT message;
  HWND hwnd;
};

// lParam of WM_NOTIFY.
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};

struct CREATESTRUCT {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HGDIOBJ hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

// The class of dialog windows; registered from the start, with the dialogs' default handling.
constexpr const char* WC_DIALOG = "#32770";

// ---- Window classes and windows --------------------------------------------------------
// Class names compare case-insensitively. Answers a non-zero atom, 0 when the name is taken.
ATOM RegisterClass(const WNDCLASS* windowClass);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
// A window with WS_CHILD is a child of `parent`; any other window is top-level, and a given
// `parent` becomes its owner. For a child, `menu` carries the control id. Sends WM_NCCREATE
// and WM_CREATE (lParam CREATESTRUCT*); a WM_CREATE answer of -1 destroys the window again.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Only on the window's own thread. Sends WM_DESTROY to the window, then destroys its owned
// windows and children, then WM_NCDESTROY; timers and queued messages of the window go.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// The root of the window tree: top-level windows are its children. It belongs to no thread.
HWND GetDesktopWindow();
// Searches the children of `parent` (null or the desktop: the top-level windows) after
// `childAfter`, by class and by title (each null for any; both compare case-insensitively).
HWND FindWindowEx(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName);
HWND FindWindow(LPCSTR className, LPCSTR windowName);
// Answers the owning thread's id (0 for the desktop window or a bad handle).
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);
// The parent of a child window, the owner of a top-level window.
HWND GetParent(HWND window);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
int GetClassName(HWND window, LPSTR buffer, int size);

// SetWindowText sends WM_SETTEXT; the default procedure keeps the text. GetWindowText sends
// WM_GETTEXT to a window of the calling thread and reads the kept text of any other window.
BOOL SetWindowText(HWND window, LPCSTR text);
int GetWindowText(HWND window, LPSTR buffer, int size);
int GetWindowTextLength(HWND window);

// Answers whether the window was visible before. Sends WM_SHOWWINDOW when that changes.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
// Answers whether the window was disabled before. Sends WM_ENABLE when that changes.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
// Window rectangles are kept in screen coordinates; the client area is the whole window.
// Moving sends WM_MOVE, resizing WM_SIZE.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
// GWL_STYLE, GWL_EXSTYLE, GWLP_USERDATA, GWLP_ID, GWLP_WNDPROC, GWLP_HWNDPARENT.
LONG_PTR GetWindowLongPtr(HWND window, int index);
LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value);
LONG GetWindowLong(HWND window, int index);
LONG SetWindowLong(HWND window, int index, LONG value);

// The default procedure: WM_CLOSE destroys the window, WM_SETTEXT/WM_GETTEXT keep the text;
// everything else answers 0.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The default handling of dialog windows: WM_CLOSE sends WM_COMMAND IDCANCEL (never destroys
// the dialog); WM_COMMAND and WM_INITDIALOG answer 0; the rest as DefWindowProc. Ending the
// dialog on IDOK/IDCANCEL is the dialog's own part (Dialog::OnOK, Dialog::OnCancel).
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Messages ----------------------------------------------------------------------------
// Posted messages go to the window's thread queue (HWND_BROADCAST: to every top-level
// window; a null window: a thread message of the calling thread).
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Fails with ERROR_INVALID_THREAD_ID while the thread has no queue.
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// As SendMessage on the window's own thread; to another thread's window it does not wait.
BOOL SendNotifyMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Retrieval order: messages sent from other threads are handled first (inside the call),
// then posted messages in order, then WM_QUIT, then due timers. `window` filters: null any
// message of the thread, (HWND)-1 thread messages only, else that window's messages.
// WH_GETMESSAGE hooks see each message as it is removed (wParam PM_REMOVE, lParam MSG*).
BOOL GetMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax);  // 0 on WM_QUIT, -1 on error
BOOL PeekMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL WaitMessage();
// Key messages need no translation here: the realisations deliver characters themselves.
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessage(const MSG* message);

// Names compare case-insensitively; a name answers the same number, 0xC000 to 0xFFFF, for
// the life of the process. 0 for an empty name or one longer than 255 characters.
UINT RegisterWindowMessage(LPCSTR name);

// ---- Timers ------------------------------------------------------------------------------
// WM_TIMER (wParam the id, lParam the TIMERPROC) reaches the window's queue every `elapse`
// platform milliseconds (at least USER_TIMER_MINIMUM). A timer message is produced only when
// the queue holds nothing else for the caller, and never more than one per timer: a late
// thread gets one WM_TIMER, not a backlog. The same window and id restart the timer. The
// window must belong to the calling thread; a null window makes a thread timer and answers
// its new id.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC timerProc);
BOOL KillTimer(HWND window, UINT_PTR id);

// ---- Dialogs -----------------------------------------------------------------------------
// Ends the modal run of a dialog (see platform/user/dialog.h) with `result`; callable from
// any thread. The run returns once the dialog's thread is back in its loop.
BOOL EndDialog(HWND dialog, INT_PTR result);

// ---- Window hooks ------------------------------------------------------------------------
// Hooks for one thread only (threadId 0, a global hook, is refused): WH_GETMESSAGE sees every
// message that thread removes from its queue; WH_CALLWNDPROC every message sent to a window
// of that thread, before its procedure (wParam non-zero when sent by the thread itself,
// lParam CWPSTRUCT*). Procedures run on the hooked thread, newest hook first.
HHOOK SetWindowsHookEx(int hookType, HOOKPROC procedure, HINSTANCE module, DWORD threadId);
// Passes on to the next hook of the chain now running on this thread; 0 at its end. The
// handle is not needed to find the place (a stale one does no harm).
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
BOOL UnhookWindowsHookEx(HHOOK hook);
