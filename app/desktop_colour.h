// The desktop background colour while the show runs: a colour the user picks by hand becomes
// the user colour (given back when the show stops) and the key colour comes back at once.
#pragma once

#include <atomic>

#include "app/desktop_port.h"

class CDesktopColour {
 public:
  explicit CDesktopColour(CDesktopPort& port) : port_(port) {}

  // WM_SYSCOLORCHANGE while the engine runs.
  void OnSysColorChange();
  // The engine (re)starts: the program's own changes are forgotten.
  void Reset() { ownColourChange_ = 0; }
  LONG OwnColourChange() const { return ownColourChange_.load(); }

 private:
  CDesktopPort& port_;
  std::atomic<LONG> ownColourChange_{0};  // the next change is the echo of the program's own
};

// Colours compare as colours: the same red, green and blue.
bool SameColour(COLORREF left, COLORREF right);
