// What the desktop backend hears, fed into the shell's window tree: pointer motion, wheel and
// keys over the bare desktop are posted to the icon view (so they pass through its queue, where
// the hooks of the shell thread see them); activation and a new work area are sent to Progman
// without waiting for the shell thread.
#pragma once

#include "platform/desktop/desktop_backend.h"
#include "platform/user/user.h"

namespace platform::shell {

class DesktopFeed {
 public:
  DesktopFeed(desktop::DesktopBackend& backend, HWND progman, HWND iconView);
  DesktopFeed(const DesktopFeed&) = delete;
  DesktopFeed& operator=(const DesktopFeed&) = delete;

 private:
  void Deliver(const desktop::DesktopInput& input) const;
  void WorkAreaChanged(const RECT& area) const;

  const HWND progman_;
  const HWND iconView_;
  // Last members: gone (and no listener running) before the windows' handles are.
  desktop::Subscription input_;
  desktop::Subscription workArea_;
};

}  // namespace platform::shell
