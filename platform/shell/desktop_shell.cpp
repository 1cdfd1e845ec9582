// The shell thread and its desktop window tree.
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/desktop/process_desktop.h"
#include "platform/kernel/kernel.h"
#include "platform/shell/desktop_feed.h"
#include "platform/shell/shell.h"
#include "platform/shell/tray_area.h"
#include "platform/user/system_params.h"

namespace platform::shell {
namespace {

LRESULT ProgmanProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Ends the loop in RunShell. StopShell's WM_CLOSE reaches DefWindowProc, which destroys the
  // window, and that brings WM_DESTROY here.
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProc(window, message, wParam, lParam);
}

void RegisterShellClasses() {
  static std::once_flag once;
  // Window classes belong to the process, not to the shell thread, so a restarted shell uses the
  // ones registered the first time.
  std::call_once(once, [] {
    WNDCLASS progman{};
    progman.lpfnWndProc = ProgmanProc;
    progman.lpszClassName = kProgmanClass;
    RegisterClass(&progman);
    for (const char* name : {kDefViewClass, kIconViewClass}) {
      WNDCLASS view{};
      view.lpfnWndProc = DefWindowProc;
      view.lpszClassName = name;
      RegisterClass(&view);
    }
  });
}

// A value with null handles stands for "no shell": RunShell reports it on failure and StopShell
// stores it again.
struct ShellWindows {
  HWND progman = nullptr;
  HWND iconView = nullptr;
  DWORD threadId = 0;
};

// The running shell; `lock` guards every field.
struct ShellState {
  std::mutex lock;
  // Joinable from a successful start until StopShell moves it out; StartShell and StopShell take
  // this as the sign that there is a shell to keep or to end.
  std::thread thread;
  ShellWindows windows;
  std::unique_ptr<DesktopFeed> feed;  // the backend's input into the windows while they exist
};

ShellState& State() {
  static ShellState* state = new ShellState();  // outlives every static destructor
  return *state;
}

// The shell thread: builds the tree, reports it, then runs its loop until Progman goes.
void RunShell(std::promise<ShellWindows> started) {
  ShellWindows windows;
  // Taken on the shell thread itself, since GetCurrentThreadId answers for its caller.
  windows.threadId = GetCurrentThreadId();
  platform::desktop::DisplayMode mode = platform::desktop::CurrentDisplayMode();
  windows.progman = CreateWindowEx(0, kProgmanClass, kProgmanTitle, WS_VISIBLE, 0, 0, mode.width, mode.height,
                                   nullptr, nullptr, nullptr, nullptr);
  HWND defView = CreateWindowEx(0, kDefViewClass, "", WS_CHILD | WS_VISIBLE, 0, 0, mode.width, mode.height,
                                windows.progman, nullptr, nullptr, nullptr);
  windows.iconView = CreateWindowEx(0, kIconViewClass, "FolderView", WS_CHILD | WS_VISIBLE, 0, 0, mode.width,
                                    mode.height, defView, nullptr, nullptr, nullptr);
  bool built = windows.progman && defView && windows.iconView;
  // StartShell waits for this value while holding the state lock, so nothing before this line may
  // take that lock. One missing window makes the whole result empty.
  started.set_value(built ? windows : ShellWindows{});
  if (!built) return;
  MSG message;
  // The comparison with 0 stops the loop on WM_QUIT (0) and also on an error (-1), which a plain
  // truth test would take for a message.
  while (GetMessage(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
}

}  // namespace

bool StartShell() {
  RegisterShellClasses();
  ShellState& state = State();
  std::lock_guard guard(state.lock);
  // A second call builds nothing and answers from the stored windows.
  if (state.thread.joinable()) return state.windows.iconView != nullptr;
  std::promise<ShellWindows> started;
  std::future<ShellWindows> windows = started.get_future();
  state.thread = std::thread(RunShell, std::move(started));
  // Blocks until the tree is built or has failed, so callers find the windows ready when
  // StartShell returns.
  state.windows = windows.get();
  if (!state.windows.iconView) {
    // The thread returns by itself after a failed build. Joining it leaves `thread` empty, so a
    // later StartShell can try again; assigning to a joinable std::thread would end the program.
    state.thread.join();
    return false;
  }
  state.feed = std::make_unique<DesktopFeed>(platform::desktop::ProcessDesktop(), state.windows.progman,
                                             state.windows.iconView);
  return true;
}

void StopShell() {
  ShellState& state = State();
  std::thread ending;
  std::unique_ptr<DesktopFeed> feed;
  {
    std::lock_guard guard(state.lock);
    // Only the pointer changes hands under the lock. Destroying the feed here could deadlock if a
    // running listener asked for the shell's state.
    feed = std::move(state.feed);
  }
  feed.reset();  // outside the lock: a listener still running finishes first
  {
    std::lock_guard guard(state.lock);
    if (!state.thread.joinable()) return;
    // Posted because a window can be destroyed only by the thread that created it. The feed is
    // already gone, so it sends nothing more to these windows.
    PostMessage(state.windows.progman, WM_CLOSE, 0, 0);
    ending = std::move(state.thread);
    // From here ShellRunning answers false, even though the thread may still be handling its last
    // messages.
    state.windows = ShellWindows{};
  }
  // Joined without the lock, so code on the shell thread that calls ShellRunning or IconViewWindow
  // can still finish.
  ending.join();
  ForgetTrayIcons();
}

bool RestartShell() {
  StopShell();
  bool running = StartShell();
  // Posted whether or not the new shell came up; the answer to the caller is what tells the two
  // apart.
  PostMessage(HWND_BROADCAST, RegisterWindowMessage(kTaskbarCreatedMessage), 0, 0);
  return running;
}

bool ShellRunning() {
  std::lock_guard guard(State().lock);
  return State().windows.iconView != nullptr;
}

DWORD ShellThreadId() {
  std::lock_guard guard(State().lock);
  return State().windows.threadId;
}

HWND IconViewWindow() {
  std::lock_guard guard(State().lock);
  return State().windows.iconView;
}

}  // namespace platform::shell
