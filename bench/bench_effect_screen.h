// The screen of the effect benchmarks: a full-screen display device with one back buffer in
// the given overlay format, the old picture on the overlay and a different new picture in the
// screen buffer, and a wallpaper object whose transition is running.
#pragma once

#include <memory>

#include "display/display_device.h"
#include "display/overlay_surface.h"
#include "display/picture_surface.h"
#include "engine/wallpaper.h"
#include "platform/ddraw/driver_profile.h"
#include "platform/user/system_params.h"
#include "platform/virtual/virtual_desktop.h"
#include "settings/settings.h"

namespace bench {

constexpr int kXrgbFormat = static_cast<int>(platform::ddraw::SurfaceFormat::Xrgb8888);

class EffectScreen {
 public:
  // `transitionTime` in tenths of a second (0: each effect at its own pace).
  EffectScreen(int width, int height, int formatIndex = kXrgbFormat, DWORD transitionTime = 0) {
    platform::desktop::ResetDesktopState();
    platform::desktop::SetDisplayMode(platform::desktop::DisplayMode{width, height, 32, 60});
    platform::ddraw::ResetDisplayEmulation();
    platform::ddraw::DriverProfile profile = platform::ddraw::GetDriverProfile();
    profile.overlayFormats = platform::ddraw::FormatSet{static_cast<platform::ddraw::SurfaceFormat>(formatIndex)};
    profile.maxBackBuffers = 1;
    platform::ddraw::SetDriverProfile(profile);
    device_ = std::make_unique<CDisplayDevice>(&surfaces_, kKeyColour);
    ok_ = device_->Prepare(false);
    InitializeCriticalSection(&lock_);
    settings_.transitionTime = transitionTime;
    wallpaper_ = std::make_unique<CWallpaper>(&placement_, &visible_, nullptr, 6, 128, device_.get(), settings_, &lock_);
    wallpaper_->transitionState.store(kTransitionRunning);
    ok_ = ok_ && wallpaper_->overlay && wallpaper_->backBuffer && wallpaper_->screenBuffer;
    if (ok_) {
      wallpaper_->overlay->Fill(0x00203040);
      wallpaper_->screenBuffer->Fill(0x00C0A080);
    }
  }
  ~EffectScreen() {
    wallpaper_.reset();
    device_.reset();
    DeleteCriticalSection(&lock_);
  }
  EffectScreen(const EffectScreen&) = delete;
  EffectScreen& operator=(const EffectScreen&) = delete;

  bool Ok() const { return ok_; }
  CWallpaper& Wallpaper() { return *wallpaper_; }

 private:
  SurfaceSet surfaces_;
  std::unique_ptr<CDisplayDevice> device_;
  CSettings settings_;
  RECT placement_{};
  RECT visible_{};
  CRITICAL_SECTION lock_{};
  std::unique_ptr<CWallpaper> wallpaper_;
  bool ok_ = false;
};

}  // namespace bench
