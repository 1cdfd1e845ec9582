// A wallpaper object on a small virtual desktop: display mode, driver profile, the display
// device shown with its key colour, a picture folder written as BMP files, and the visible
// screen read back. Pauses run ten thousand times faster than real time.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "display/display_device.h"
#include "display/overlay_surface.h"
#include "display/picture_surface.h"
#include "display/surface_set.h"
#include "engine/wallpaper.h"
#include "platform/ddraw/driver_profile.h"
#include "platform/ddraw/present_backend.h"
#include "platform/kernel/kernel.h"
#include "platform/user/system_params.h"
#include "platform/virtual/frame_recording.h"
#include "platform/virtual/virtual_desktop.h"
#include "tests/support/bmp_file.h"

namespace wallpapertest {

using testsupport::ColourAt;

// Every pixel names its own place: red = x, green = y (low bytes), blue = 0x80 + high bits.
inline COLORREF CoordinateColour(int x, int y) {
  return RGB(static_cast<BYTE>(x), static_cast<BYTE>(y), static_cast<BYTE>(0x80 | ((x >> 8) << 3) | (y >> 8)));
}
inline std::uint32_t CoordinatePixel(int x, int y) {  // as the screen shows it, 0x00RRGGBB
  const COLORREF c = CoordinateColour(x, y);
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

using testsupport::WriteBmp24;

class WallpaperScene : public ::testing::Test {
 protected:
  static constexpr double kTimeScale = 0.0001;

  void SetUp() override {
    previousScale_ = GetTimeScale();
    SetTimeScale(kTimeScale);
    InitializeCriticalSection(&wallpaperLock_);
    InitializeCriticalSection(&displayLock_);
    static int folderCount = 0;
    const char* home = ::getenv("VELLORA_TEST_HOME");
    folder_ = std::filesystem::path(home ? home : "/tmp") /
              ("pictures-" + std::to_string(::getpid()) + "-" + std::to_string(++folderCount));
    std::filesystem::create_directories(folder_);
    settings_.fit = 0;
    settings_.position = 1;  // Center
    settings_.order = 0;
    settings_.transitionsOn = false;
    settings_.locked = false;
  }

  void TearDown() override {
    wallpaper_.reset();
    device_.reset();
    platform::ddraw::ResetDisplayEmulation();
    platform::desktop::ResetDesktopState();
    DeleteCriticalSection(&displayLock_);
    DeleteCriticalSection(&wallpaperLock_);
    SetTimeScale(previousScale_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // A display of width x height at `bits`, the driver offering the overlay formats given.
  void StartDisplay(int width, int height, int bits = 32,
                    platform::ddraw::FormatSet overlayFormats = platform::ddraw::FormatSet::AllOverlayFormats(),
                    int backBuffers = 2) {
    platform::desktop::ResetDesktopState();
    platform::desktop::SetDisplayMode(platform::desktop::DisplayMode{width, height, bits, 60});
    platform::ddraw::ResetDisplayEmulation();
    platform::ddraw::DriverProfile profile;
    profile.overlayFormats = overlayFormats;
    profile.maxBackBuffers = backBuffers;
    platform::ddraw::SetDriverProfile(profile);
    device_ = std::make_unique<CDisplayDevice>(&set_, kKeyColour);
    ASSERT_TRUE(device_->Prepare(false));
    ASSERT_TRUE(device_->ShowOverlay());
    ASSERT_TRUE(device_->ApplyKeyColour());
    platform::ddraw::DesktopBackgroundChanged();
  }

  // The wallpaper object on the device, its list built from the picture folder.
  CWallpaper& MakeWallpaper() {
    wallpaper_ = std::make_unique<CWallpaper>(&placement_, &visible_, nullptr, 6, 128, device_.get(), settings_,
                                              &wallpaperLock_);
    wallpaper_->SetDisplayLock(&displayLock_);
    wallpaper_->ScanFolder(folder_.c_str());
    return *wallpaper_;
  }

  std::string AddPicture(const std::string& name, int width, int height, const ColourAt& colour = CoordinateColour) {
    const std::filesystem::path path = folder_ / name;
    WriteBmp24(path, width, height, colour);
    return path.string();
  }

  // Steps the list until the current picture is the file `name`.
  void MakeCurrent(const std::string& name) {
    for (std::size_t i = 0; i < wallpaper_->PictureCount(); ++i) {
      const auto path = wallpaper_->CurrentPicturePath();
      if (path && std::filesystem::path(*path).filename() == name) return;
      wallpaper_->NextPicture();
    }
    FAIL() << name << " is not in the list";
  }

  static platform::ddraw::XrgbImage Screen() { return platform::ddraw::CaptureVisibleScreen(); }

  // With VELLORA_SNAPSHOT_DIR set, the visible screen is kept as <dir>/<name>.png.
  static void Snapshot(const std::string& name) {
    const char* dir = ::getenv("VELLORA_SNAPSHOT_DIR");
    if (!dir) return;
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(platform::virtual_desktop::SaveSnapshotPng(std::string(dir) + "/" + name + ".png"));
  }

  DWORD UserColour() const { return device_->UserColour(); }

  CSettings settings_;
  SurfaceSet set_;
  std::unique_ptr<CDisplayDevice> device_;
  std::unique_ptr<CWallpaper> wallpaper_;
  RECT placement_{};
  RECT visible_{};
  CRITICAL_SECTION wallpaperLock_;
  CRITICAL_SECTION displayLock_;
  std::filesystem::path folder_;

 private:
  double previousScale_ = 1;
};

}  // namespace wallpapertest

inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
inline std::ostream& operator<<(std::ostream& out, const POINT& p) { return out << "(" << p.x << ", " << p.y << ")"; }
