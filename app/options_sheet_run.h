// The real options sheet as the tray's Options command runs it: the options pages over the
// program's settings, with the main window as the running show they act on.
#pragma once

#include "app/options_sheet_port.h"
#include "options/options_host.h"

class CSettings;

class COptionsSheetRunner : public COptionsSheetRun {
 public:
  COptionsSheetRunner(CSettings& settings, COptionsHost& host) : settings_(settings), host_(host) {}
  // Runs the sheet modally; nothing when one is already open.
  INT_PTR Run() override;
  // Posts WM_CLOSE to the open sheet; nothing when none is open.
  void Close() override;

 private:
  CSettings& settings_;
  COptionsHost& host_;
};
