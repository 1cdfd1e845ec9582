// The desktop backend: everything the platform needs from the desktop it runs on. One backend is
// chosen at start-up and owned by the platform process (platform/process), which hands it to
// whoever needs it: the display adapter presents its composed frames through it and follows its
// display mode and background colour; the window system answers system colours, the work area and the display mode from it and shows
// message boxes through it; the shell subscribes to its input. Realisations: the virtual desktop
// (platform/virtual: headless, deterministic, driven by tests) and the X11 desktop
// (platform/x11). Nothing else knows which one runs.
//
// Threads: every member may be called from any thread. Notifications run on the thread that
// caused them (the caller of SetBackgroundColour, a test changing the virtual mode, the X11
// backend's event thread) outside the backend's own locks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/desktop_types.h"
#include "platform/desktop/listener_list.h"

namespace platform::desktop {

class DesktopBackend {
 public:
  virtual ~DesktopBackend() = default;

  // "virtual" or "x11" (later "wayland").
  virtual std::string Name() const = 0;
  // What the command tool's status tells about this desktop: lines of "what: value" (each
  // ending in a newline), such as the screen, how frames travel and whatever keeps them from
  // being seen.
  virtual std::string StatusText() const = 0;

  // ---- Presentation ------------------------------------------------------------------------
  // Where the display adapter's presenter sends the composed screen. The backend decides how a
  // frame reaches the outputs: at once (virtual, X11) or at the output's next frame callback
  // (a compositor-paced backend keeps the newest frame per output and sends it when asked).
  virtual std::shared_ptr<FramePresenter> Presenter() = 0;
  // The outputs (monitors) as rectangles of the screen; one covering the screen by default.
  virtual std::vector<Output> Outputs() const;

  // ---- Display mode ----------------------------------------------------------------------
  virtual DisplayMode CurrentMode() const = 0;
  // Asks for another mode; false when the desktop does not let the program change it. A change
  // (asked for or not) is told to the mode listeners.
  virtual bool RequestMode(const DisplayMode& mode) = 0;

  // ---- System colours, work area, wallpaper ------------------------------------------------
  virtual COLORREF BackgroundColour() const = 0;
  // Sets the desktop background colour (0x00BBGGRR); the colour listeners hear it.
  virtual void SetBackgroundColour(COLORREF colour) = 0;
  // The part of the screen not covered by panels and task bars (the whole screen by default).
  virtual RECT WorkArea() const = 0;
  // The wallpaper file the desktop shows ("" for none).
  virtual std::string WallpaperPath() const = 0;
  virtual void SetWallpaperPath(const std::string& path) = 0;

  // ---- Message boxes -----------------------------------------------------------------------
  // Shows a box on the calling thread and answers the chosen button (IDOK, IDYES, ...). The
  // request's style has a known button set (the caller checked).
  virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;

  // ---- A picture for users who cannot see the desktop ---------------------------------------
  // Keeps the visible screen where such a user can look at it; a desktop that is seen directly
  // keeps none. False when nothing was kept.
  virtual bool KeepScreenSnapshot() { return false; }

  // ---- Notifications -----------------------------------------------------------------------
  Subscription OnModeChange(ListenerList<const DisplayMode&>::Listener listener) {
    return modeListeners_.Add(std::move(listener));
  }
  Subscription OnColourChange(ListenerList<COLORREF>::Listener listener) {
    return colourListeners_.Add(std::move(listener));
  }
  Subscription OnWorkAreaChange(ListenerList<const RECT&>::Listener listener) {
    return workAreaListeners_.Add(std::move(listener));
  }
  // Input over the bare desktop, for the shell's windows (the shell subscribes and delivers
  // each event to its window tree on its own thread).
  Subscription OnInput(ListenerList<const DesktopInput&>::Listener listener) {
    return inputListeners_.Add(std::move(listener));
  }

 protected:
  // For the realisations: tell the listeners (call without the backend's own locks held).
  void NotifyModeChanged(const DisplayMode& mode) const { modeListeners_.Notify(mode); }
  void NotifyColourChanged(COLORREF colour) const { colourListeners_.Notify(colour); }
  void NotifyWorkAreaChanged(const RECT& area) const { workAreaListeners_.Notify(area); }
  void DeliverInput(const DesktopInput& input) const { inputListeners_.Notify(input); }

 private:
  ListenerList<const DisplayMode&> modeListeners_;
  ListenerList<COLORREF> colourListeners_;
  ListenerList<const RECT&> workAreaListeners_;
  ListenerList<const DesktopInput&> inputListeners_;
};

}  // namespace platform::desktop
