// A 40 x 30 virtual display, pictures made from BMP bytes, and pixel access to surfaces.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "display/direct_draw.h"
#include "display/surface.h"
#include "platform/ddraw/driver_profile.h"
#include "platform/imaging/cximage.h"
#include "platform/user/system_params.h"
#include "platform/virtual/virtual_desktop.h"
#include "tests/support/bmp_file.h"

namespace displaytest {

using testsupport::ColourAt;

// A 24-bit BMP file of the picture, decoded by the imaging kit.
inline CxImage MakePicture(int width, int height, const ColourAt& colour) {
  const std::vector<std::uint8_t> file = testsupport::Bmp24(width, height, colour);
  CxImage picture;
  // A failed decode is recorded without stopping the test, and the picture is returned as it is.
  EXPECT_TRUE(picture.Decode(file.data(), file.size())) << picture.GetLastError();
  return picture;
}

inline CxImage SolidPicture(int width, int height, COLORREF colour) {
  return MakePicture(width, height, [colour](int, int) { return colour; });
}

// Gives each test a freshly reset desktop and display emulation. A derived fixture must release
// its surfaces before calling this TearDown.
class DisplayFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 40;
  static constexpr int kHeight = 30;

  void SetUp() override {
    platform::desktop::ResetDesktopState();
    // Set after the desktop reset, so that every test starts at 40 x 30 with 32 bits whatever mode
    // the last one left.
    SetMode(32);
    platform::ddraw::ResetDisplayEmulation();
  }
  void TearDown() override { platform::ddraw::ResetDisplayEmulation(); }

  static void SetMode(int bits, int width = kWidth, int height = kHeight) {
    platform::desktop::SetDisplayMode(platform::desktop::DisplayMode{width, height, bits, 60});
  }
  static void SetProfile(const std::function<void(platform::ddraw::DriverProfile&)>& change) {
    // Starts from the default profile each time, so a second call drops what the first one
    // changed; settings needed together belong in one call.
    platform::ddraw::DriverProfile profile;
    change(profile);
    platform::ddraw::SetDriverProfile(profile);
  }

  // The raw bytes of pixel (x, y), as many as a pixel has (YUV: the four bytes of its pair).
  static std::vector<std::uint8_t> PixelBytes(CSurface& surface, int x, int y) {
    DDSURFACEDESC2 desc = EmptySurfaceDesc();
    std::vector<std::uint8_t> bytes;
    IDirectDrawSurface7* target = surface.Interface();
    EXPECT_TRUE(target);
    if (!target || FAILED(target->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return bytes;
    const DDPIXELFORMAT& format = desc.ddpfPixelFormat;
    const bool yuv = format.dwFlags & DDPF_FOURCC;
    const int size = yuv ? 4 : static_cast<int>(format.dwRGBBitCount / 8);
    // A YUV pair shares four bytes, so x = 5 gives offset 8, the same as x = 4. In a 24-bit format
    // x = 5 gives 15.
    const int offset = yuv ? (x / 2) * 4 : x * size;
    // Rows are lPitch bytes apart, which may be more than the width times the pixel size.
    const auto* at = static_cast<const std::uint8_t*>(desc.lpSurface) + y * desc.lPitch + offset;
    // Copied before Unlock, because lpSurface is valid only while the surface is locked.
    bytes.assign(at, at + size);
    target->Unlock(nullptr);
    return bytes;
  }
  static DWORD PixelValue(CSurface& surface, int x, int y) {
    DWORD value = 0;
    std::vector<std::uint8_t> bytes = PixelBytes(surface, x, y);
    // Bytes a narrower pixel lacks stay 0. The lowest byte comes first, so the 16-bit bytes 0x23,
    // 0x01 read as 0x0123.
    std::memcpy(&value, bytes.data(), bytes.size());
    return value;
  }
};

}  // namespace displaytest
