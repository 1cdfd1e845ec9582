// Windows: classes, creation and destruction, the window tree, texts, visibility, places and
// window data.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/kernel/kernel.h"
#include "platform/user/message_delivery.h"
#include "platform/user/window_creation.h"
#include "platform/user/window_manager.h"

namespace platform::user {
namespace {

WindowManager& Manager() { return WindowManager::Instance(); }

// For functions that answer BOOL: sets the last error and gives the FALSE to return in one
// expression.
bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

HWND FailCreation(DWORD error) {
  SetLastError(error);
  return nullptr;
}

// Copies `text` into a caller's buffer of `size` characters; answers the characters copied.
int CopyText(const std::string& text, LPSTR buffer, int size) {
  // Rejecting sizes below 1 also keeps size - 1 from turning into a huge unsigned number. The
  // result is cut to leave room for the terminator: "Notepad" with size 5 gives "Note" and the
  // answer 4.
  if (!buffer || size <= 0) return 0;
  std::size_t copied = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), copied);
  buffer[copied] = '\0';
  return static_cast<int>(copied);
}

// Climbs the parent links until it reaches a window that is not a child. A handle that is not
// found is returned as it is.
HWND TopLevelOf(HWND window) {
  for (;;) {
    auto object = Manager().Find(window);
    if (!object || !object->IsChild()) return window;
    window = object->parent;
  }
}

bool OnOwnThread(const WindowObject& object) { return object.threadId == GetCurrentThreadId(); }

// Removes a window of another thread, and everything below it, without sending anything.
void ForgetTree(HWND window) {
  // Works from the bottom up: once a window is removed, its children could no longer be reached
  // through it.
  for (HWND child : Manager().Children(window)) ForgetTree(child);
  if (auto object = Manager().Find(window)) {
    Manager().RemoveWindow(window);
    // The object was looked up before the removal, because its queue is still needed here.
    if (object->queue) object->queue->ForgetWindow(window);
  }
}

// DestroyWindow fails for a window of another thread, so such a window is taken out of the tree
// without its WM_DESTROY and WM_NCDESTROY.
void DestroyDependent(HWND window) {
  auto object = Manager().Find(window);
  if (!object) return;
  if (OnOwnThread(*object)) {
    DestroyWindow(window);
  } else {
    ForgetTree(window);
  }
}

// Takes a snapshot, so the caller can go on to send messages or follow parents outside of With.
// Later changes to the window do not show in the copy.
bool ReadWindow(HWND window, WindowObject& copy) {
  return Manager().With(window, [&](WindowObject& object) { copy = object; });
}

// Applies a new rectangle and tells the window what changed.
void PlaceWindow(HWND window, const RECT& place) {
  RECT old{};
  if (!Manager().With(window, [&](WindowObject& object) {
        // The new rectangle is stored before any message goes out, so a WM_MOVE or WM_SIZE handler
        // that asks for the place gets the new one.
        old = object.rect;
        object.rect = place;
      })) {
    return;
  }
  if (old.left != place.left || old.top != place.top) {
    // Each coordinate is cut to 16 bits: left = -10 travels as 0xFFF6, and the receiver has to
    // read it back as a signed short.
    SendMessage(window, WM_MOVE, 0, MAKELONG(static_cast<WORD>(place.left), static_cast<WORD>(place.top)));
  }
  int width = place.right - place.left;
  int height = place.bottom - place.top;
  // Compares sizes and not edges, so a pure move sends no WM_SIZE: from {0,0,100,50} to
  // {20,0,120,50} the width stays 100 and the height 50.
  if (old.right - old.left != width || old.bottom - old.top != height) {
    SendMessage(window, WM_SIZE, SIZE_RESTORED, MAKELONG(static_cast<WORD>(width), static_cast<WORD>(height)));
  }
}

}  // namespace

// Shared by CreateWindowEx and Window::Create. It checks class and parent, registers a hidden
// window, sends WM_CREATE and only then shows it. On failure it returns null with the last error
// set and leaves no window behind.
HWND CreateWindowFor(const CreateRequest& request) {
  auto windowClass = Manager().FindClass(request.className ? request.className : "");
  if (!windowClass) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  WindowObject initial;
  HWND parent = request.parent;
  if (request.style & WS_CHILD) {
    if (!parent || Manager().IsDesktop(parent)) return FailCreation(ERROR_TLW_WITH_WSCHILD);
    if (!IsWindow(parent)) return FailCreation(ERROR_INVALID_WINDOW_HANDLE);
    initial.parent = parent;
    // A child has no menu, so the argument holds its control id, which GetDlgItem later compares.
    initial.id = reinterpret_cast<LONG_PTR>(request.menu);
  } else if (parent && !Manager().IsDesktop(parent)) {
    if (!IsWindow(parent)) return FailCreation(ERROR_INVALID_WINDOW_HANDLE);
    // An owner is always lifted to its top-level window: passing a button inside a dialog as
    // parent makes the dialog the owner. DestroyWindow later takes owned windows down with their
    // owner.
    initial.owner = TopLevelOf(parent);
  }
  // CW_USEDEFAULT becomes 0 for position and size alike, so a window created with defaults has an
  // empty rectangle until it is placed.
  auto placed = [](int value) { return value == CW_USEDEFAULT ? 0 : value; };
  int x = placed(request.x);
  int y = placed(request.y);
  initial.className = windowClass->name;
  initial.threadId = GetCurrentThreadId();
  initial.queue = CurrentQueue();
  initial.classProcedure = windowClass->procedure;
  // Both procedures are kept: messages go to this one, while classProcedure stays what
  // Window::DefaultProc falls back on.
  initial.procedure = request.procedure ? request.procedure : windowClass->procedure;
  // Has to be set before WM_CREATE is sent, or ObjectProcedure would find no object and pass the
  // message to the class procedure.
  initial.attached = request.object;
  initial.title = request.title ? request.title : "";
  // Visibility is held back until WM_CREATE has succeeded. ShowWindow below then sees a change
  // from hidden to visible and sends WM_SHOWWINDOW.
  initial.style = request.style & ~WS_VISIBLE;
  initial.exStyle = request.exStyle;
  // A RECT holds edges and not sizes: x = 10 with a width of 200 gives right = 210.
  initial.rect = RECT{x, y, x + placed(request.width), y + placed(request.height)};
  HWND window = Manager().AddWindow(std::move(initial))->handle;

  // The fields are filled by position, and the structure has height before width and y before x.
  // The style passed on still holds WS_VISIBLE, unlike the one stored in the window.
  CREATESTRUCT create{request.param,
                      request.instance,
                      request.menu,
                      parent,
                      placed(request.height),
                      placed(request.width),
                      y,
                      x,
                      static_cast<LONG>(request.style),
                      request.title,
                      request.className,
                      request.exStyle};
  // An answer of -1 vetoes the creation. The window is already registered by now, so it goes
  // through the full DestroyWindow sequence.
  if (SendMessage(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(window);
    // Set after DestroyWindow, whose message handlers may change the last error themselves.
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (request.style & WS_VISIBLE) ShowWindow(window, SW_SHOW);
  return window;
}

// Null stands both for a window without an object and for a handle that is not found.
Window* AttachedObject(HWND window) {
  Window* attached = nullptr;
  Manager().With(window, [&](WindowObject& object) { attached = object.attached; });
  return attached;
}

// Replaces whatever object was attached before, so Window::SubclassWindow first checks that there
// is none. False means that the window does not exist.
bool AttachObject(HWND window, Window* object) {
  return Manager().With(window, [&](WindowObject& target) { target.attached = object; });
}

void DetachObject(HWND window) {
  Manager().With(window, [](WindowObject& object) { object.attached = nullptr; });
}

// The procedure stored at creation, which SetWindowLongPtr does not change. Null for an unknown
// window; CallWindowProc turns that into an answer of 0.
WNDPROC ClassProcedure(HWND window) {
  WNDPROC procedure = nullptr;
  Manager().With(window, [&](WindowObject& object) { procedure = object.classProcedure; });
  return procedure;
}

}  // namespace platform::user

using namespace platform::user;

// ---- Classes -----------------------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* windowClass) {
  // The pointer is tested before its first character is read, and a class without a procedure is
  // refused, as its windows would have nothing to call.
  if (!windowClass || !windowClass->lpszClassName || !*windowClass->lpszClassName || !windowClass->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ATOM atom = Manager().AddClass(windowClass->lpszClassName, windowClass->lpfnWndProc);
  // AddClass reports a refused name as atom 0, which is also what the caller gets back.
  if (atom == 0) SetLastError(ERROR_CLASS_ALREADY_EXISTS);
  return atom;
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
  // The instance handle plays no part; a class is found by its name alone.
  if (!className || !Manager().RemoveClass(className)) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  return TRUE;
}

// ---- Creation and destruction --------------------------------------------------------------

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  CreateRequest request;
  request.exStyle = exStyle;
  request.className = className;
  request.title = windowName;
  request.style = style;
  request.x = x;
  request.y = y;
  request.width = width;
  request.height = height;
  request.parent = parent;
  request.menu = menu;
  request.instance = instance;
  request.param = param;
  return CreateWindowFor(request);
}

// Order matters: owned windows go first, then WM_DESTROY is sent while the children still exist,
// then the children go, then WM_NCDESTROY follows as the last message, and only then is the window
// removed. It works only on the window's own thread.
BOOL DestroyWindow(HWND window) {
  auto object = Manager().Find(window);
  if (!object) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  if (!object->queue || !OnOwnThread(*object)) return Fail(ERROR_ACCESS_DENIED);
  bool already = false;
  Manager().With(window, [&](WindowObject& o) {
    // Reads the old mark and sets the new one in the same step. WS_VISIBLE is cleared without a
    // WM_SHOWWINDOW.
    already = o.destroying;
    o.destroying = true;
    o.style &= ~WS_VISIBLE;
  });
  // A handler of WM_DESTROY may call DestroyWindow again; the inner call succeeds at once and the
  // outer one finishes the work, so no message is sent twice.
  if (already) return TRUE;
  for (HWND owned : Manager().OwnedWindows(window)) DestroyDependent(owned);
  SendMessage(window, WM_DESTROY, 0, 0);
  for (HWND child : Manager().Children(window)) DestroyDependent(child);
  object->queue->ForgetWindow(window);
  // The window is still registered here, because ObjectProcedure looks up its C++ object to
  // deliver this message.
  SendMessage(window, WM_NCDESTROY, 0, 0);
  Manager().RemoveWindow(window);
  // Done a second time because a WM_NCDESTROY handler may have queued something for the window
  // since the first call.
  object->queue->ForgetWindow(window);
  return TRUE;
}

BOOL IsWindow(HWND window) { return Manager().Find(window) ? TRUE : FALSE; }

// ---- The window tree -------------------------------------------------------------------------

HWND GetDesktopWindow() { return Manager().Desktop(); }

// Looks at the direct children of one parent and answers the first match. To walk through several
// matches, pass the previous result as childAfter.
HWND FindWindowEx(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
  if (parent && !IsWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  std::vector<HWND> candidates = Manager().Children(parent);
  auto start = candidates.begin();
  if (childAfter) {
    // The search starts behind childAfter. If that window is not among the children, the answer is
    // null and the last error is left alone.
    start = std::find(candidates.begin(), candidates.end(), childAfter);
    if (start == candidates.end()) return nullptr;
    ++start;
  }
  std::string wantedClass = className ? FoldCase(className) : "";
  std::string wantedTitle = windowName ? FoldCase(windowName) : "";
  for (auto it = start; it != candidates.end(); ++it) {
    // Stays false if the window has gone since the list was taken, because With then does not run
    // the function.
    bool matches = false;
    Manager().With(*it, [&](WindowObject& object) {
      // A null name or title places no condition, so with both null the first candidate matches.
      // Case is ignored on both sides.
      matches = (!className || FoldCase(object.className) == wantedClass) &&
                (!windowName || FoldCase(object.title) == wantedTitle);
    });
    if (matches) return *it;
  }
  return nullptr;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName) { return FindWindowEx(nullptr, nullptr, className, windowName); }

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  auto object = Manager().Find(window);
  if (!object) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // The windows belong to this process, so its own id is the answer. On failure *processId is left
  // untouched.
  if (processId) *processId = static_cast<DWORD>(::getpid());
  return object->threadId;
}

// A child answers its parent, a popup its owner. For another kind of window the answer is null
// without an error being set, so null alone does not mean failure.
HWND GetParent(HWND window) {
  HWND parent = nullptr;
  if (!Manager().With(window, [&](WindowObject& object) {
        if (object.IsChild()) {
          parent = object.parent;
        } else if (object.style & WS_POPUP) {
          parent = object.owner;
        }
      })) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  }
  return parent;
}

// Searches one level deep, so controls inside a nested dialog are not found. If two children share
// an id, the first in the manager's order wins.
HWND GetDlgItem(HWND dialog, int id) {
  for (HWND child : Manager().Children(dialog)) {
    bool matches = false;
    Manager().With(child, [&](WindowObject& object) { matches = object.id == id; });
    if (matches) return child;
  }
  return nullptr;
}

// 0 can mean an unknown window or a window whose id is 0; no error is set to tell them apart.
int GetDlgCtrlID(HWND window) {
  int id = 0;
  Manager().With(window, [&](WindowObject& object) { id = static_cast<int>(object.id); });
  return id;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  // A missing control gives 0, the same as a control that answers 0.
  return item ? SendMessage(item, message, wParam, lParam) : 0;
}

int GetClassName(HWND window, LPSTR buffer, int size) {
  auto object = Manager().Find(window);
  if (!object) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return CopyText(object->className, buffer, size);
}

// ---- Texts -------------------------------------------------------------------------------

BOOL SetWindowText(HWND window, LPCSTR text) {
  // Checked first so that a bad handle gets its own error code; a FALSE from the line below is the
  // window's own answer.
  if (!IsWindow(window)) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  return SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowText(HWND window, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Emptied before anything can fail, so the caller has a terminated string even for a bad handle.
  buffer[0] = '\0';
  WindowObject copy;
  if (!ReadWindow(window, copy)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // On its own thread the window is asked by message and may supply a text of its own. From
  // another thread the stored title is read directly, so the call does not depend on that thread
  // handling messages.
  if (OnOwnThread(copy)) {
    return static_cast<int>(SendMessage(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
  }
  return CopyText(copy.title, buffer, size);
}

int GetWindowTextLength(HWND window) {
  WindowObject copy;
  if (!ReadWindow(window, copy)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Makes the same choice as GetWindowText, so that length and text come from the same source on
  // either thread.
  if (OnOwnThread(copy)) return static_cast<int>(SendMessage(window, WM_GETTEXTLENGTH, 0, 0));
  return static_cast<int>(copy.title.size());
}

// ---- Visibility and state ----------------------------------------------------------------------

BOOL ShowWindow(HWND window, int command) {
  // The answer is the earlier visibility and not success: showing a hidden window returns FALSE,
  // as a bad handle does, but the latter also sets the last error.
  bool wasVisible = false;
  bool visible = true;
  if (!Manager().With(window, [&](WindowObject& object) {
        wasVisible = (object.style & WS_VISIBLE) != 0;
        switch (command) {
          case SW_HIDE:
            visible = false;
            break;
          case SW_MINIMIZE:
          case SW_SHOWMINIMIZED:
          case SW_SHOWMINNOACTIVE:
            // Visible stays true here, so minimising a hidden window also shows it.
            object.minimised = true;
            break;
          case SW_SHOWNORMAL:
          case SW_SHOWMAXIMIZED:
          case SW_RESTORE:
          case SW_SHOWDEFAULT:
            object.minimised = false;
            break;
          default:  // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVATE keep the minimised state
            break;
        }
      })) {
    return Fail(ERROR_INVALID_WINDOW_HANDLE);
  }
  // The message goes out only on a real change and before the style is updated, so IsWindowVisible
  // called in its handler still gives the old state. The window is looked up again afterwards
  // because a handler may have destroyed it.
  if (visible != wasVisible) {
    SendMessage(window, WM_SHOWWINDOW, visible ? TRUE : FALSE, 0);
    Manager().With(window, [&](WindowObject& object) {
      object.style = visible ? (object.style | WS_VISIBLE) : (object.style & ~WS_VISIBLE);
    });
  }
  return wasVisible ? TRUE : FALSE;
}

// A child counts as visible only if each window above it is too: a button with WS_VISIBLE in a
// hidden dialog gives FALSE. The climb ends at the first window that is not a child.
BOOL IsWindowVisible(HWND window) {
  for (;;) {
    WindowObject copy;
    if (!ReadWindow(window, copy) || !(copy.style & WS_VISIBLE)) return FALSE;
    if (!copy.IsChild()) return TRUE;
    window = copy.parent;
  }
}

BOOL IsIconic(HWND window) {
  bool minimised = false;
  Manager().With(window, [&](WindowObject& object) { minimised = object.minimised; });
  return minimised ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  bool wasDisabled = false;
  if (!Manager().With(window, [&](WindowObject& object) {
        wasDisabled = (object.style & WS_DISABLED) != 0;
        object.style = enable ? (object.style & ~WS_DISABLED) : (object.style | WS_DISABLED);
      })) {
    return Fail(ERROR_INVALID_WINDOW_HANDLE);
  }
  // Sends only on a change. Enabling a disabled window compares true with true and sends; enabling
  // one that is already enabled compares false with true and does not.
  if (wasDisabled == (enable != FALSE)) SendMessage(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  // Like ShowWindow this reports the earlier state: TRUE means the window was disabled before.
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
  bool enabled = false;
  Manager().With(window, [&](WindowObject& object) { enabled = !(object.style & WS_DISABLED); });
  return enabled ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND window) {
  if (!IsWindow(window)) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  // A child cannot be in the foreground itself; its top-level window takes the place.
  Manager().SetForeground(TopLevelOf(window));
  return TRUE;
}

HWND GetForegroundWindow() { return Manager().Foreground(); }

// ---- Places ------------------------------------------------------------------------------

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  if (!IsWindow(window)) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  PlaceWindow(window, RECT{x, y, x + width, y + height});
  return TRUE;
}

// Builds the new rectangle from the current one, leaving out what the flags exclude, then applies
// the topmost style, the place and the visibility in that order.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  WindowObject copy;
  if (!ReadWindow(window, copy)) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  RECT place = copy.rect;
  if (!(flags & SWP_NOMOVE)) {
    // Moving carries the size along: {10,10,110,60} moved to 30,40 becomes {30,40,130,90}.
    place = RECT{x, y, x + (place.right - place.left), y + (place.bottom - place.top)};
  }
  if (!(flags & SWP_NOSIZE)) {
    // Measured from the left and top edges as they are after the move above, so this step has to
    // come second.
    place.right = place.left + width;
    place.bottom = place.top + height;
  }
  // Of the z-order requests only the two topmost ones have an effect, through WS_EX_TOPMOST;
  // another insertAfter value changes nothing.
  if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
    Manager().With(window, [&](WindowObject& object) {
      object.exStyle = insertAfter == HWND_TOPMOST ? (object.exStyle | WS_EX_TOPMOST) : (object.exStyle & ~WS_EX_TOPMOST);
    });
  }
  PlaceWindow(window, place);
  // Shown after being placed, so a WM_SHOWWINDOW handler already finds the final rectangle.
  if (flags & SWP_SHOWWINDOW) ShowWindow(window, SW_SHOWNA);
  if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (!rect) return Fail(ERROR_INVALID_PARAMETER);
  if (!Manager().With(window, [&](WindowObject& object) { *rect = object.rect; })) {
    return Fail(ERROR_INVALID_WINDOW_HANDLE);
  }
  return TRUE;
}

// No frame or caption is subtracted: the client area is the whole window moved to the origin, so
// {10,20,210,120} gives {0,0,200,100}.
BOOL GetClientRect(HWND window, RECT* rect) {
  if (!rect) return Fail(ERROR_INVALID_PARAMETER);
  if (!Manager().With(window, [&](WindowObject& object) {
        *rect = RECT{0, 0, object.rect.right - object.rect.left, object.rect.bottom - object.rect.top};
      })) {
    return Fail(ERROR_INVALID_WINDOW_HANDLE);
  }
  return TRUE;
}

// ---- Window data -------------------------------------------------------------------------

LONG_PTR GetWindowLongPtr(HWND window, int index) {
  LONG_PTR value = 0;
  // Kept apart from a failed lookup, because an unknown index and an unknown window set different
  // errors. Since 0 is also a valid value, a caller needs the last error to recognise failure.
  bool known = true;
  if (!Manager().With(window, [&](WindowObject& object) {
        switch (index) {
          case GWL_STYLE: value = static_cast<LONG_PTR>(object.style); break;
          case GWL_EXSTYLE: value = static_cast<LONG_PTR>(object.exStyle); break;
          case GWLP_USERDATA: value = object.userData; break;
          case GWLP_ID: value = object.id; break;
          case GWLP_WNDPROC: value = reinterpret_cast<LONG_PTR>(object.procedure); break;
          case GWLP_HWNDPARENT:
            value = reinterpret_cast<LONG_PTR>(object.IsChild() ? object.parent : object.owner);
            break;
          default: known = false;
        }
      })) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!known) SetLastError(ERROR_INVALID_INDEX);
  return value;
}

// Answers the previous value, which subclassing code keeps to call the old procedure. Writing a
// style changes just the stored bits: no WM_SHOWWINDOW or WM_ENABLE is sent, unlike in ShowWindow
// and EnableWindow.
LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value) {
  LONG_PTR previous = 0;
  bool known = true;
  if (!Manager().With(window, [&](WindowObject& object) {
        switch (index) {
          case GWL_STYLE:
            previous = static_cast<LONG_PTR>(object.style);
            object.style = static_cast<DWORD>(value);
            break;
          case GWL_EXSTYLE:
            previous = static_cast<LONG_PTR>(object.exStyle);
            object.exStyle = static_cast<DWORD>(value);
            break;
          case GWLP_USERDATA:
            previous = object.userData;
            object.userData = value;
            break;
          case GWLP_ID:
            previous = object.id;
            object.id = value;
            break;
          case GWLP_WNDPROC:
            previous = reinterpret_cast<LONG_PTR>(object.procedure);
            // A zero is ignored, so a window keeps a procedure to call; the previous one is still
            // returned.
            if (value) object.procedure = reinterpret_cast<WNDPROC>(value);
            break;
          case GWLP_HWNDPARENT:
            previous = reinterpret_cast<LONG_PTR>(object.owner);
            // The parent of a child is not changed here, and the value returned for it is its
            // owner field.
            if (!object.IsChild()) object.owner = reinterpret_cast<HWND>(value);
            break;
          default: known = false;
        }
      })) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!known) SetLastError(ERROR_INVALID_INDEX);
  return previous;
}

LONG GetWindowLong(HWND window, int index) { return static_cast<LONG>(GetWindowLongPtr(window, index)); }

LONG SetWindowLong(HWND window, int index, LONG value) {
  // A style with WS_POPUP is negative as a LONG and would widen to 0xFFFFFFFF80000000; going
  // through DWORD keeps it at 0x80000000. Other values, such as an id of -1, keep their sign.
  LONG_PTR wide = (index == GWL_STYLE || index == GWL_EXSTYLE) ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                                                               : static_cast<LONG_PTR>(value);
  return static_cast<LONG>(SetWindowLongPtr(window, index, wide));
}

// ---- Default procedures ----------------------------------------------------------------------

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      // Closing means destroying unless the window handles WM_CLOSE itself, for example to ask the
      // user first.
      DestroyWindow(window);
      return 0;
    case WM_SETTEXT: {
      // The caller's text is copied before the window is looked up; a null pointer clears the
      // title.
      std::string text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      return Manager().With(window, [&](WindowObject& object) { object.title = std::move(text); }) ? TRUE : FALSE;
    }
    case WM_GETTEXT: {
      std::string title;
      Manager().With(window, [&](WindowObject& object) { title = object.title; });
      // wParam is the buffer size with the terminator included, and the answer leaves the
      // terminator out, as WM_GETTEXTLENGTH does.
      return CopyText(title, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    }
    case WM_GETTEXTLENGTH: {
      std::size_t length = 0;
      Manager().With(window, [&](WindowObject& object) { length = object.title.size(); });
      return static_cast<LRESULT>(length);
    }
    default:
      // For WM_CREATE this 0 matters: it is not -1, so creation goes on.
      return 0;
  }
}

LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}

// Handles what is special to dialogs and leaves the rest, such as the title messages, to
// DefWindowProc.
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      // Closing a dialog is turned into a press of Cancel, so the dialog's own handler decides how
      // it ends; nothing is destroyed here. wParam is 0x00000002, id 2 with notification 0, and
      // lParam is null if there is no such button.
      SendMessage(dialog, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_COMMAND:
    case WM_INITDIALOG:
      return 0;
    default:
      return DefWindowProc(dialog, message, wParam, lParam);
  }
}
