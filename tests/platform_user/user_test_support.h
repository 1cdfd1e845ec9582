// Shared pieces of the window-system tests: a thread with its own message loop, a recording
// window class and a time-scale guard.
#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/user/user.h"

namespace user_test {

struct TimeScaleGuard {
  explicit TimeScaleGuard(double scale) : previous(GetTimeScale()) { SetTimeScale(scale); }
  ~TimeScaleGuard() { SetTimeScale(previous); }
  double previous;
};

struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD threadId;
};

// Every message that reaches a window of the "UserTestRecorder" class, in order.
class Recorder {
 public:
  static Recorder& Instance() {
    static Recorder recorder;
    return recorder;
  }
  void Add(const Received& received) {
    std::lock_guard guard(lock_);
    log_.push_back(received);
  }
  std::vector<Received> Of(HWND window, UINT message) {
    std::lock_guard guard(lock_);
    std::vector<Received> found;
    for (auto& r : log_) {
      if (r.window == window && r.message == message) found.push_back(r);
    }
    return found;
  }
  std::vector<UINT> MessagesOf(HWND window) {
    std::lock_guard guard(lock_);
    std::vector<UINT> found;
    for (auto& r : log_) {
      if (r.window == window) found.push_back(r.message);
    }
    return found;
  }
  void Clear() {
    std::lock_guard guard(lock_);
    log_.clear();
  }

 private:
  std::mutex lock_;
  std::vector<Received> log_;
};

// WM_USER + 1 answers wParam + lParam; every message is recorded.
constexpr UINT kAddMessage = WM_USER + 1;
inline LRESULT RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Recorder::Instance().Add(Received{window, message, wParam, lParam, GetCurrentThreadId()});
  if (message == kAddMessage) return static_cast<LRESULT>(wParam) + lParam;
  return DefWindowProc(window, message, wParam, lParam);
}

inline const char* RecorderClass() {
  static const char* name = [] {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = RecorderProc;
    windowClass.lpszClassName = "UserTestRecorder";
    RegisterClass(&windowClass);
    return "UserTestRecorder";
  }();
  return name;
}

inline HWND MakeRecorder(LPCSTR title = "", HWND parent = nullptr, DWORD style = WS_OVERLAPPED) {
  return CreateWindowEx(0, RecorderClass(), title, style, 0, 0, 100, 100, parent, nullptr, nullptr, nullptr);
}

// A thread that runs `setup` and then its message loop until WM_QUIT; windows made in setup
// belong to it. The destructor ends the loop and joins.
class LoopThread {
 public:
  explicit LoopThread(std::function<void()> setup = {}) {
    std::promise<DWORD> started;
    auto id = started.get_future();
    thread_ = std::thread([this, setup = std::move(setup), &started] {
      MSG message;
      PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
      if (setup) setup();
      started.set_value(GetCurrentThreadId());
      while (GetMessage(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessage(&message);
      }
      for (HWND window : windows_) DestroyWindow(window);
    });
    id_ = id.get();
  }
  ~LoopThread() {
    PostThreadMessage(id_, WM_QUIT, 0, 0);
    thread_.join();
  }
  DWORD Id() const { return id_; }
  // Windows to destroy when the loop ends (call from setup).
  void Keep(HWND window) { windows_.push_back(window); }

 private:
  std::thread thread_;
  DWORD id_ = 0;
  std::vector<HWND> windows_;
};

// Dispatches the calling thread's messages until `done` holds or the real time limit passes.
inline bool PumpUntil(const std::function<bool()>& done, int limitMs = 5000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace user_test
