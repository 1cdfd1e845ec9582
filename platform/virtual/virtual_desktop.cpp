/*
 * Implements a desktop that exists only in memory: mode, monitors, work area, background colour
 * and wallpaper path are values behind one lock. Setters change them under that lock, and where a
 * change is announced, the notice goes out after the lock is released. OpenVirtualDesktop builds
 * the desktop and applies a monitor layout from the environment. The functions in
 * platform::desktop at the end reach the process's desktop through TheVirtualDesktop and do
 * nothing when it is of another kind.
 */
#include "platform/virtual/virtual_desktop.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/desktop/process_desktop.h"
#include "platform/virtual/monitor_layout.h"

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
  // COLORREF holds red in its lowest byte, the picture holds it in bits 16 to 23, so the outer
  // bytes change places: 0x00332211 becomes 0x00112233.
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
    // A monitor layout only fits the screen size it was made for, so a new size drops it and
    // Outputs falls back to a single monitor. A change of colour depth or refresh rate alone keeps
    // it.
    if (mode.width != mode_.width || mode.height != mode_.height) monitors_.clear();
    mode_ = mode;
  }
  // Sent without the lock, so that a listener can call CurrentMode or Outputs, which take it.
  NotifyModeChanged(mode);
  return true;
}

std::vector<desktop::Output> VirtualDesktop::Outputs() const {
  std::lock_guard guard(lock_);
  if (monitors_.empty()) return {desktop::Output{0, RECT{0, 0, mode_.width, mode_.height}}};
  std::vector<desktop::Output> outputs;
  // The id is the number of outputs gathered so far, so the first monitor gets 0, the id that
  // StatusText marks as primary.
  for (const RECT& monitor : monitors_) outputs.push_back(desktop::Output{static_cast<int>(outputs.size()), monitor});
  return outputs;
}

// The mode's size follows the layout: monitors of 1280x1024+0+0 and 1024x768+1280+0 make it 2304 ×
// 1024. An empty list drops the layout and leaves the mode as it is. Rearranging monitors within
// the same overall size sends no mode notice.
void VirtualDesktop::SetMonitors(const std::vector<RECT>& monitors) {
  desktop::DisplayMode mode;
  bool resized = false;
  {
    std::lock_guard guard(lock_);
    monitors_ = monitors;
    if (!monitors.empty()) {
      const RECT screen = ScreenOfMonitors(monitors);
      resized = screen.right != mode_.width || screen.bottom != mode_.height;
      mode_.width = screen.right;
      mode_.height = screen.bottom;
    }
    mode = mode_;
  }
  if (resized) NotifyModeChanged(mode);
}

COLORREF VirtualDesktop::BackgroundColour() const {
  std::lock_guard guard(lock_);
  return background_;
}

void VirtualDesktop::SetBackgroundColour(COLORREF colour) {
  // Keeps the three colour bytes only, so the stored value and the one announced have a zero top
  // byte.
  colour &= 0x00FFFFFF;
  {
    std::lock_guard guard(lock_);
    background_ = colour;
  }
  NotifyColourChanged(colour);
}

// Without an area of its own, the work area is the whole screen and follows each change of mode.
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

// CurrentMode and Outputs each take the lock, so it must not be held here. They are two separate
// reads: a change between them can show in one part of the text and not in the other.
std::string VirtualDesktop::StatusText() const {
  const desktop::DisplayMode mode = CurrentMode();
  char text[256];
  std::snprintf(text, sizeof text,
                "display: virtual (headless), %dx%d, %d bits, %d Hz\n"
                "frames: kept in memory; the visible screen is written as desktop.png after each change\n",
                mode.width, mode.height, mode.bitsPerPixel, mode.refreshRate);
  // Copied out now because the loop below reuses the buffer for each monitor.
  std::string status = text;
  const std::vector<desktop::Output> outputs = Outputs();
  status += "monitors:";
  for (const desktop::Output& output : outputs) {
    const RECT& a = output.area;
    std::snprintf(text, sizeof text, " %ldx%ld+%ld+%ld%s", static_cast<long>(a.right - a.left),
                  static_cast<long>(a.bottom - a.top), static_cast<long>(a.left), static_cast<long>(a.top),
                  output.id == 0 ? " (primary)" : "");
    // The comma goes in front of every monitor but the first, giving "monitors: 1280x1024+0+0
    // (primary), 1024x768+1280+0".
    status += (output.id == 0 ? "" : ",") + std::string(text);
  }
  return status + "\n";
}

int VirtualDesktop::ShowMessageBox(const desktop::MessageBoxRequest& request) { return boxes_->Present(request); }

void VirtualDesktop::SetWorkArea(const std::optional<RECT>& area) {
  RECT now;
  {
    std::lock_guard guard(lock_);
    workArea_ = area;
    // Worked out while the lock is still held, so the announced area matches the mode at the
    // moment of the change. Passing no area announces the whole screen.
    now = workArea_.value_or(RECT{0, 0, mode_.width, mode_.height});
  }
  NotifyWorkAreaChanged(now);
}

// The comparisons must come before the assignments, as they decide which notices follow. A desktop
// already in its default mode and colour is reset without any notice.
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
    monitors_.clear();
  }
  if (modeChanged) NotifyModeChanged(defaultMode);
  if (colourChanged) NotifyColourChanged(kDefaultBackground);
}

// The argument is not used. A layout that does not parse is reported on stderr and otherwise
// ignored, so a typing mistake in the variable does not stop the program from starting.
std::shared_ptr<desktop::DesktopBackend> OpenVirtualDesktop(const char*) {
  auto desktop = std::make_shared<VirtualDesktop>();
  const char* layout = std::getenv("VELLORA_VIRTUAL_MONITORS");
  if (layout && *layout) {
    std::string problem;
    if (const auto monitors = ParseMonitorLayout(layout, problem)) {
      desktop->SetMonitors(*monitors);
    } else {
      std::fprintf(stderr, "%s: VELLORA_VIRTUAL_MONITORS: %s; the virtual desktop keeps one monitor\n",
                   program_invocation_short_name, problem.c_str());
    }
  }
  return desktop;
}

// Null both when the process has no desktop yet and when its desktop is another backend, for which
// the cast fails; callers must test the result.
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
