// The main window as the running show the options sheet acts on.
#include "app/main_dlg.h"
#include "engine/wallpaper.h"
#include "platform/kernel/kernel.h"
#include "transitions/runner.h"

bool CMainDlg::AutoMoveRunning() const { return engine_ && engine_->autoMoveRunning; }

void CMainDlg::ResumeAutoMoveOnce() {
  if (!engine_) return;
  if (HANDLE thread = engine_->autoMoveThread.load()) ResumeThread(thread);
}

void CMainDlg::ScanFolder(const char* folder) {
  if (!engine_) return;
  if (std::shared_ptr<CWallpaper> wallpaper = engine_->Wallpaper()) wallpaper->ScanFolder(folder);
}

// Fade-in and the fogs run long; the sheet should not wait behind one.
void CMainDlg::AbortHeavyTransition() {
  if (!engine_ || transitions::HeavyTransitionFlag() == 0) return;
  if (std::shared_ptr<CWallpaper> wallpaper = engine_->Wallpaper()) wallpaper->RequestAbort();
}
