/*
 * Keeps the shell hooks alive by a round trip: Reinstall removes and installs them and posts a
 * test message, OnEcho counts the answers, and the next timer check reads the count. No echo means
 * another Reinstall.
 */
#include "app/hook_watchdog.h"

#include "app/desktop_windows.h"
#include "app/messages.h"
#include "hooklib/zindel.h"
#include "platform/kernel/kernel.h"

namespace {
constexpr DWORD kRetryPauseMs = 200;
constexpr int kMostTries = 25;
}  // namespace

void InstallHooksOnIconView(HWND mainWindow) {
  // An icon view that is not there gives GetDog an empty window: it removes the hooks and
  // reports success, which ends the loop.
  for (int tries = 0; !GetDog(FindDesktopIconView(), mainWindow) && tries < kMostTries; ++tries) {
    // Lasting failure holds the caller for 25 pauses, about five seconds.
    Sleep(kRetryPauseMs);
  }
}

void WatchActiveDesktop() {
  if (DesktopShowsHtml()) {
    StartHtmlDesktopFinder();
  } else {
    SetCat(NO_WINDOW);
  }
}

void CHookWatchdog::OnTimer(UINT_PTR id, LONG savedExStyle) {
  if (id == kHideTimer) {
    SetWindowLong(mainWindow_, GWL_EXSTYLE, savedExStyle);
    MoveWindow(mainWindow_, 0, 0, 1, 1, FALSE);
    ShowWindow(mainWindow_, SW_HIDE);
    KillTimer(mainWindow_, kHideTimer);
    Check(kHideTimer);
  } else if (id == kHookTimer) {
    Check(kHookTimer);
  }
}

void CHookWatchdog::Check(UINT_PTR timer) {
  if (echoCount_.load() != 0) {
    echoCount_ = 0;
    // One echo is proof enough: the count is cleared and this timer stops.
    KillTimer(mainWindow_, timer);
    return;
  }
  Reinstall();
}

void CHookWatchdog::Reinstall() {
  GetDog(nullptr, nullptr);
  WatchActiveDesktop();
  InstallHooksOnIconView(mainWindow_);
  PostMessage(FindDesktopIconView(), g_msgQuorrelTest, 0, 0);
}
