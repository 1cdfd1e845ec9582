// The Wayland desktop: the desktop backend on a compositor that offers the layer shell. A
// background surface on every output shows its part of the screen, the union of the outputs;
// frames travel through shared memory, paced by each output's frame callbacks (ScreenFrames,
// CompositorLink). Outputs added, removed or resized are display-mode changes. Input over our
// surfaces is desktop input. Wayland has no system colour and no way to see another program's
// wallpaper: the colour is the kept one, and the wallpaper is only what the program set.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/desktop/desktop_backend.h"
#include "platform/wayland/compositor_link.h"
#include "platform/wayland/screen_frames.h"
#include "platform/wayland/wakeup.h"

namespace platform::wayland {

class WaylandDesktop final : public desktop::DesktopBackend {
 public:
  // Null when no compositor answers on `displayName` (empty: $WAYLAND_DISPLAY) or it offers no
  // layer shell.
  static std::shared_ptr<WaylandDesktop> Open(const std::string& displayName);
  WaylandDesktop(std::string displayName, std::unique_ptr<CompositorLink> link);
  ~WaylandDesktop() override;

  std::string Name() const override { return "wayland"; }
  std::string StatusText() const override;
  std::shared_ptr<desktop::FramePresenter> Presenter() override { return frames_; }
  std::vector<desktop::Output> Outputs() const override;
  desktop::DisplayMode CurrentMode() const override;
  // The outputs' modes are the user's: the program does not change them.
  bool RequestMode(const desktop::DisplayMode&) override { return false; }
  COLORREF BackgroundColour() const override;
  void SetBackgroundColour(COLORREF colour) override;
  RECT WorkArea() const override;
  std::string WallpaperPath() const override;
  void SetWallpaperPath(const std::string& path) override;
  // Without a GUI on top, a box is written to standard error and answered with its default
  // button (the GUI realisation installs real boxes over this).
  int ShowMessageBox(const desktop::MessageBoxRequest& request) override;

  // Takes our surfaces off the outputs and closes the connection (the destructor does it too).
  void Close();

 private:
  void LayoutChanged(const ScreenLayout& layout);

  const std::string displayName_;
  const std::shared_ptr<Wakeup> wakeup_;
  const std::shared_ptr<ScreenFrames> frames_;
  const std::unique_ptr<CompositorLink> link_;
  std::atomic<bool> closed_{false};
  mutable std::mutex lock_;  // guards the two fields below
  COLORREF background_;
  std::string ownWallpaperPath_;
};

}  // namespace platform::wayland
