/*
 * Runs the options pages modally, reporting a false result as IDCANCEL, and closes them with a
 * posted message.
 */
#include "app/options_sheet_run.h"

#include "options/main_options.h"

INT_PTR COptionsSheetRunner::Run() { return OpenOptionsSheet(settings_, host_) ? IDOK : IDCANCEL; }

void COptionsSheetRunner::Close() {
  if (CMainOptions* sheet = TheOpenOptionsSheet()) {
    if (HWND window = sheet->Handle()) ::PostMessage(window, WM_CLOSE, 0, 0);
  }
}
