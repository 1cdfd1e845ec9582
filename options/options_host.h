// What the options sheet needs of the running show, given by the main window: where the
// "Quorrel_Menu" commands go, the automatic movement's worker, the wallpaper object's folder
// scan, the running transition, and the flag that allows one sheet at a time.
#pragma once

#include <atomic>

#include "platform/wintypes.h"

class COptionsHost {
 public:
  virtual ~COptionsHost() = default;
  // The main window; the sheet posts its commands there.
  virtual HWND MainWindow() const = 0;
  // Whether the auto-move worker has been woken, and its resumption once.
  virtual bool AutoMoveRunning() const = 0;
  virtual void ResumeAutoMoveOnce() = 0;
  // Hands a new picture folder to the wallpaper object (nothing when there is none).
  virtual void ScanFolder(const char* folder) = 0;
  // Set while a sheet is open.
  virtual std::atomic<bool>& OptionsOpen() = 0;
  // Cuts a heavy desktop transition (Fade-in, the fogs) short when one runs.
  virtual void AbortHeavyTransition() = 0;
};
