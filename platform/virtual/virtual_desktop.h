// The virtual desktop: a headless desktop whose every property a test sets. Frames land in
// memory (VirtualScreen), message boxes are recorded and answered at once, input is whatever a
// test injects.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/desktop_backend.h"
#include "platform/desktop/desktop_entries.h"
#include "platform/virtual/virtual_message_box.h"
#include "platform/virtual/virtual_screen.h"

namespace platform::virtual_desktop {

class VirtualDesktop final : public desktop::DesktopBackend {
 public:
  static constexpr COLORREF kDefaultBackground = RGB(58, 110, 165);

  VirtualDesktop();
  // Leaves the screen showing the desktop colour.
  ~VirtualDesktop() override;

  std::string Name() const override { return "virtual"; }
  std::string StatusText() const override;
  std::shared_ptr<desktop::FramePresenter> Presenter() override { return screen_; }
  desktop::DisplayMode CurrentMode() const override;
  // Always granted: the mode changes and the listeners hear it. A mode of another size than the
  // monitors' screen leaves one monitor covering the new screen.
  bool RequestMode(const desktop::DisplayMode& mode) override;
  // The monitors (the first is the primary); one covering the screen unless a layout was set.
  std::vector<desktop::Output> Outputs() const override;
  COLORREF BackgroundColour() const override;
  void SetBackgroundColour(COLORREF colour) override;
  RECT WorkArea() const override;
  std::string WallpaperPath() const override;
  void SetWallpaperPath(const std::string& path) override;
  int ShowMessageBox(const desktop::MessageBoxRequest& request) override;
  // Writes the visible screen as desktop.png into $VELLORA_SNAPSHOT_DIR, else into
  // $XDG_RUNTIME_DIR/vellora/ (else a private /tmp/vellora-<uid>/), replacing it whole.
  bool KeepScreenSnapshot() override;

  // ---- What tests set ----------------------------------------------------------------------
  // Null area: the whole screen again. The work-area listeners hear the new area.
  void SetWorkArea(const std::optional<RECT>& area);
  // Monitors at these places (the first is the primary); the screen becomes the rectangle from
  // (0, 0) that holds them, and the mode listeners hear it when that changed. Empty: one
  // monitor covering the screen again.
  void SetMonitors(const std::vector<RECT>& monitors);
  // Input as if the user gave it over the bare desktop.
  void InjectInput(const desktop::DesktopInput& input) const { DeliverInput(input); }
  // Back to 1024 x 768 x 32 at 60 Hz on one monitor, background RGB(58, 110, 165), the whole
  // screen as work area, no wallpaper. Listeners hear a mode or colour that changed.
  void Reset();

  const std::shared_ptr<VirtualScreen>& Screen() const { return screen_; }
  const std::shared_ptr<VirtualMessageBoxes>& MessageBoxes() const { return boxes_; }

 private:
  mutable std::mutex lock_;  // guards the five fields below
  desktop::DisplayMode mode_;
  std::vector<RECT> monitors_;  // empty: one covering the screen
  COLORREF background_ = kDefaultBackground;
  std::optional<RECT> workArea_;
  std::string wallpaper_;

  const std::shared_ptr<VirtualScreen> screen_;
  const std::shared_ptr<VirtualMessageBoxes> boxes_;
};

// The virtual desktop's entry in the platform's table of desktops: headless, it opens anywhere
// (`display` is not used). $VELLORA_VIRTUAL_MONITORS names its monitors
// ("1280x1024+0+0,1024x768+1280+0", see monitor_layout.h); a layout that cannot be read is
// said on standard error and the desktop keeps one monitor.
// (declared with the other desktops' entries)

// The virtual desktop of the process: the platform process's desktop when that is the virtual
// desktop, else null (tests that drive the virtual desktop run on it). Valid while that platform
// process lives.
VirtualDesktop* TheVirtualDesktop();

}  // namespace platform::virtual_desktop

namespace platform::desktop {

// ---- The process's virtual desktop, for tests (nothing happens on another backend) ----
// The work area (null: the whole screen, the default).
void SetWorkArea(const std::optional<RECT>& area);
// Back to the defaults: 1024 x 768 x 32, background colour RGB(58, 110, 165), the whole screen
// as work area, no wallpaper.
void ResetDesktopState();

}  // namespace platform::desktop
