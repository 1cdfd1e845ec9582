#include "platform/virtual/virtual_desktop.h"

#include <cstdio>

#include "platform/desktop/process_desktop.h"

namespace platform::virtual_desktop {

VirtualDesktop::VirtualDesktop()
    : screen_(std::make_shared<VirtualScreen>()), boxes_(std::make_shared<VirtualMessageBoxes>()) {}

VirtualDesktop::~VirtualDesktop() {
  // The program leaves the desktop: its screen shows the desktop colour, as a real one does.
  const desktop::DisplayMode mode = CurrentMode();
  const COLORREF colour = BackgroundColour();
  desktop::XrgbImage plain;
  plain.width = mode.width;
  plain.height = mode.height;
  plain.pixels.assign(static_cast<std::size_t>(mode.width) * mode.height,
                      (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour));
  screen_->Present({RECT{0, 0, mode.width, mode.height}}, plain);
}

desktop::DisplayMode VirtualDesktop::CurrentMode() const {
  std::lock_guard guard(lock_);
  return mode_;
}

bool VirtualDesktop::RequestMode(const desktop::DisplayMode& mode) {
  {
    std::lock_guard guard(lock_);
    mode_ = mode;
  }
  NotifyModeChanged(mode);
  return true;
}

COLORREF VirtualDesktop::BackgroundColour() const {
  std::lock_guard guard(lock_);
  return background_;
}

void VirtualDesktop::SetBackgroundColour(COLORREF colour) {
  colour &= 0x00FFFFFF;
  {
    std::lock_guard guard(lock_);
    background_ = colour;
  }
  NotifyColourChanged(colour);
}

RECT VirtualDesktop::WorkArea() const {
  std::lock_guard guard(lock_);
  return workArea_.value_or(RECT{0, 0, mode_.width, mode_.height});
}

std::string VirtualDesktop::WallpaperPath() const {
  std::lock_guard guard(lock_);
  return wallpaper_;
}

void VirtualDesktop::SetWallpaperPath(const std::string& path) {
  std::lock_guard guard(lock_);
  wallpaper_ = path;
}

std::string VirtualDesktop::StatusText() const {
  const desktop::DisplayMode mode = CurrentMode();
  char text[256];
  std::snprintf(text, sizeof text,
                "display: virtual (headless), %dx%d, %d bits, %d Hz\n"
                "frames: kept in memory; the visible screen is written as desktop.png after each change\n",
                mode.width, mode.height, mode.bitsPerPixel, mode.refreshRate);
  return text;
}

int VirtualDesktop::ShowMessageBox(const desktop::MessageBoxRequest& request) { return boxes_->Present(request); }

void VirtualDesktop::SetWorkArea(const std::optional<RECT>& area) {
  RECT now;
  {
    std::lock_guard guard(lock_);
    workArea_ = area;
    now = workArea_.value_or(RECT{0, 0, mode_.width, mode_.height});
  }
  NotifyWorkAreaChanged(now);
}

void VirtualDesktop::Reset() {
  const desktop::DisplayMode defaultMode{};
  bool modeChanged, colourChanged;
  {
    std::lock_guard guard(lock_);
    modeChanged = !(mode_ == defaultMode);
    colourChanged = background_ != kDefaultBackground;
    mode_ = defaultMode;
    background_ = kDefaultBackground;
    workArea_.reset();
    wallpaper_.clear();
  }
  if (modeChanged) NotifyModeChanged(defaultMode);
  if (colourChanged) NotifyColourChanged(kDefaultBackground);
}

std::shared_ptr<desktop::DesktopBackend> OpenVirtualDesktop(const char*) { return std::make_shared<VirtualDesktop>(); }

VirtualDesktop* TheVirtualDesktop() {
  if (!desktop::HasProcessDesktop()) return nullptr;
  return dynamic_cast<VirtualDesktop*>(&desktop::ProcessDesktop());
}

}  // namespace platform::virtual_desktop

namespace platform::desktop {

void SetWorkArea(const std::optional<RECT>& area) {
  if (auto desktop = virtual_desktop::TheVirtualDesktop()) desktop->SetWorkArea(area);
}

void ResetDesktopState() {
  if (auto desktop = virtual_desktop::TheVirtualDesktop()) desktop->Reset();
}

}  // namespace platform::desktop
