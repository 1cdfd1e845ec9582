// A running shell with the library's hooks on its icon view, reporting to a window of the
// test's thread that records every registered message it receives.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

#include "hooklib/dog_data.h"
#include "hooklib/zindel.h"
#include "platform/kernel/kernel.h"
#include "platform/shell/shell.h"
#include "platform/user/queue_integration.h"

namespace hook_test {

struct Note {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::mutex g_notesLock;
inline std::vector<Note> g_notes;  // under g_notesLock

inline LRESULT NotifyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= 0xC000) {
    std::lock_guard guard(g_notesLock);
    g_notes.push_back(Note{message, wParam, lParam});
  }
  return DefWindowProc(window, message, wParam, lParam);
}

inline HWND MakeNotifyWindow() {
  static bool registered = [] {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = NotifyProc;
    windowClass.lpszClassName = "HookTestNotify";
    return RegisterClass(&windowClass) != 0;
  }();
  (void)registered;
  return CreateWindowEx(0, "HookTestNotify", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

inline std::vector<Note> Notes() {
  std::lock_guard guard(g_notesLock);
  return g_notes;
}

// Runs this thread's messages until `done` or about two seconds have passed.
inline bool PumpUntil(const std::function<bool()>& done, int rounds = 400) {
  for (int round = 0; round < rounds; ++round) {
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
    if (done()) return true;
    Sleep(5);
  }
  return false;
}

// Runs this thread's messages a little while (a quarter second), for checks that nothing
// arrives: the shell's thread reports within a few milliseconds.
inline void PumpAWhile() {
  PumpUntil([] { return false; }, 50);
}

inline UINT Name(const char* name) { return RegisterWindowMessage(name); }

class HookedShell : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard guard(g_notesLock);
      g_notes.clear();
    }
    ASSERT_TRUE(platform::shell::StartShell());
    iconView = platform::shell::IconViewWindow();
    progman = FindWindow(platform::shell::kProgmanClass, platform::shell::kProgmanTitle);
    notify = MakeNotifyWindow();
    SetCat(NO_WINDOW);
    ASSERT_TRUE(GetDog(iconView, notify));
  }
  void TearDown() override {
    GetDog(nullptr, nullptr);
    platform::shell::StopShell();
    DestroyWindow(notify);
    platform::user::DiscardPendingMessages();
  }

  HWND iconView = nullptr;
  HWND progman = nullptr;
  HWND notify = nullptr;
};

}  // namespace hook_test
