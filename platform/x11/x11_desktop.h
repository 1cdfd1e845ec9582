// The X11 desktop: the desktop backend on the root window of an X display. Frames go into the
// root's background pixmap (RootPresenter); an event thread on a connection of its own hears
// input over the bare desktop, the work area, activation, screen changes, another program's
// wallpaper or desktop window, and registered messages from other processes (DesktopEvents).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/desktop/desktop_backend.h"
#include "platform/x11/desktop_events.h"
#include "platform/x11/root_presenter.h"
#include "platform/x11/show_claim.h"

namespace platform::x11 {

class X11Desktop final : public desktop::DesktopBackend, private DesktopEventSink {
 public:
  // Null when the display does not answer or its visual cannot be drawn on (not true colour),
  // and when another show holds the display: then `otherShow` (when given) is set to its
  // process (0 when unknown) and `refused` to true. The show that holds the display frees what
  // earlier shows of ours left in the server.
  static std::shared_ptr<X11Desktop> Open(const std::string& displayName, bool* refused = nullptr,
                                          pid_t* otherShow = nullptr);
  X11Desktop(std::string displayName, std::shared_ptr<RootPresenter> presenter, COLORREF startColour,
             std::unique_ptr<ShowClaim> claim = nullptr);
  ~X11Desktop() override;

  std::string Name() const override { return "x11"; }
  // The display, the mode, how frames travel, a compositing manager, and what hides the
  // pictures (another program's wallpaper or desktop window).
  std::string StatusText() const override;
  std::shared_ptr<desktop::FramePresenter> Presenter() override { return presenter_; }
  desktop::DisplayMode CurrentMode() const override;
  // The X screen's mode is the user's: the program does not change it.
  bool RequestMode(const desktop::DisplayMode&) override { return false; }
  COLORREF BackgroundColour() const override;
  void SetBackgroundColour(COLORREF colour) override;
  RECT WorkArea() const override;
  // Another program's wallpaper, described; empty while the desktop is ours. Setting an empty
  // path takes the desktop back from it.
  std::string WallpaperPath() const override;
  void SetWallpaperPath(const std::string& path) override;
  // Without a GUI on top, a box is written to standard error and answered with its default
  // button (the GUI realisation installs real boxes over this).
  int ShowMessageBox(const desktop::MessageBoxRequest& request) override;

  // Stops listening, gives the root the desktop colour and closes every connection: nothing of
  // the desktop talks to the server afterwards (for a process whose display goes away before
  // the last holder of the backend). The destructor does it too.
  void Close();
  const std::shared_ptr<RootPresenter>& Root() const { return presenter_; }

 private:
  void StartEvents();
  // DesktopEventSink, on the event thread.
  void PointerMoved(POINT at) override;
  void WheelTurned(int delta, POINT at) override;
  void KeyPressed(UINT virtualKey, POINT at) override;
  void ActivationChanged(bool desktopActive) override;
  void WorkAreaChanged(const RECT& area) override;
  void ModeChanged(const ScreenMode& mode) override;
  void ScreenResized(int width, int height) override;
  void ForeignWallpaperChanged(bool present) override;
  void WindowDestroyed(Window window) override;
  void RegisteredMessage(const std::string& name, std::uint32_t wParam, std::int32_t lParam) override;

  const std::string displayName_;
  const std::shared_ptr<RootPresenter> presenter_;
  std::unique_ptr<ShowClaim> claim_;  // the display held for this show, until it is closed
  std::atomic<bool> closed_{false};   // Close has run: the desktop was left and the display freed
  std::unique_ptr<DesktopEvents> events_;  // set once in the constructor
  mutable std::mutex lock_;         // guards the two fields below
  COLORREF background_;
  std::string ownWallpaperPath_;    // a path set by the program itself
};

}  // namespace platform::x11
