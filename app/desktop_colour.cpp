/*
 * Answers a change of the system's background colour: the program's own echoes are swallowed, a
 * new user colour is remembered and the key colour is put back.
 */
#include "app/desktop_colour.h"

#include "app/desktop_windows.h"
#include "platform/user/system_params.h"

namespace {
constexpr int kShowModeWiderAndTaller = 4;
}  // namespace

bool SameColour(COLORREF left, COLORREF right) { return (left & 0x00FFFFFF) == (right & 0x00FFFFFF); }

void CDesktopColour::OnSysColorChange() {
  if (port_.StopFlag()) return;
  if (ownColourChange_.load() == 1) {
    ownColourChange_ = 0;
    return;
  }
  if (port_.TakeIgnoreColourChange()) return;
  const COLORREF current = GetSysColor(COLOR_BACKGROUND);
  if (SameColour(current, port_.UserColour())) return;
  port_.SetUserColour(current);
  if (!SameColour(current, kDesktopKeyColour)) {
    // Marked before the call, so that the notice it causes already finds the flag.
    ownColourChange_ = 1;
    SetDesktopColour(kDesktopKeyColour);
  }
  if (port_.ShowMode() != kShowModeWiderAndTaller) port_.PostRedraw();
}
