// What the main window does with the desktop's input (reported by the hook library) and with
// the commands other processes and the options sheet send.
#pragma once

#include <functional>

#include "app/desktop_port.h"
#include "app/show_decision.h"
#include "platform/user/user.h"

class CSettings;

// The commands of "Quorrel_Menu", by code.
enum MenuCommand : WPARAM {
  kToggleAutoMove = 1,
  kOpenOptions = 2,
  kFitImage = 3,
  kFullSize = 4,
  kStartAutoMove = 5,
  kToggleTransitions = 6,
  kToggleLock = 7,
  kToggleAlwaysActive = 8,
};

// Wheel deltas of one notch (high word of the wheel message's wParam).
inline constexpr int kWheelNotch = 120;
// The wParam of one notch down (towards the user: the next picture) and one notch up.
inline constexpr WPARAM kNotchDown = 0xFF880000;
inline constexpr WPARAM kNotchUp = 0x00780000;

// The pan step for a pointer at (x, y) against the work area: within 100 pixels of an edge the
// picture scrolls towards it, faster nearer the edge (integer division cut towards zero).
POINT PanStepFor(int x, int y, const RECT& workArea);

class CDesktopInput {
 public:
  CDesktopInput(CDesktopPort& port, CSettings& settings, std::function<void()> openOptions);

  void OnMenu(WPARAM code);
  void OnFocus(WPARAM deactivated);
  void OnMouse(WPARAM keys, LPARAM position);
  // What the notch did (the command tool tells its user when it did nothing).
  NotchEffect OnWheel(WPARAM wheel, LPARAM position);
  void OnResize();
  // wParam 0 drops the second watched window of the hook library.
  void OnDesktroy(WPARAM which);

 private:
  void ToggleAutoMove();
  void FitImage();
  void FullSize();
  void StartAutoMove();
  void ToggleAlwaysActive();
  void ResumeAutoMoveCompletely();

  CDesktopPort& port_;
  CSettings& settings_;
  std::function<void()> openOptions_;
};
