// How the tray's Options command opens the options sheet. The GUI installs the real sheet;
// until then the sheet is an empty modal dialog.
#pragma once

#include <functional>
#include <memory>

#include "platform/user/user.h"

class COptionsSheetRun {
 public:
  virtual ~COptionsSheetRun() = default;
  // Runs the sheet modally on the calling thread (the platform's messages keep flowing).
  virtual INT_PTR Run() = 0;
  // Asks the open sheet to close (WM_CLOSE); nothing when it is not open.
  virtual void Close() = 0;
};

using OptionsSheetFactory = std::function<std::unique_ptr<COptionsSheetRun>(HWND owner)>;
// Installs the factory of the real sheet; an empty one brings back the empty sheet.
void SetOptionsSheetFactory(OptionsSheetFactory factory);
std::unique_ptr<COptionsSheetRun> OpenOptionsSheet(HWND owner);
// The window of the sheet open now (null while none is), for tests and tools.
HWND OpenOptionsSheetWindow();
