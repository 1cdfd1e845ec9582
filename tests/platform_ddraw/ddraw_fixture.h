// A small virtual display (40 x 30) with a DirectDraw object, and helpers to make surfaces and
// read and write their pixels through Lock.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/driver_profile.h"
#include "platform/ddraw/present_backend.h"
#include "platform/user/system_params.h"
#include "platform/virtual/virtual_desktop.h"

namespace ddtest {

using platform::ddraw::SurfaceFormat;

// Holds one reference and releases it.
template <class T>
class Ref {
 public:
  Ref() = default;
  // Takes over the caller's reference without AddRef. A caller that keeps using its own reference
  // must call AddRef itself, or the object is released once too often.
  explicit Ref(T* object) : object_(object) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  // The source is left null, so its destructor does not release the reference that has moved here.
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Ref& operator=(Ref&& other) noexcept {
    // Gives up the reference held so far; overwriting the pointer without this would leak it.
    Reset();
    object_ = std::exchange(other.object_, nullptr);
    return *this;
  }
  ~Ref() { Reset(); }
  void Reset() {
    if (object_) object_->Release();
    object_ = nullptr;
  }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  // For calls that return an object through a pointer. The old reference is released first,
  // because the callee overwrites the pointer.
  T** out() {
    Reset();
    return &object_;
  }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

using Surface = Ref<IDirectDrawSurface7>;

// DirectDraw recognises a structure by dwSize, so it must be set before the description is passed;
// the rest starts as zero.
inline DDSURFACEDESC2 EmptyDesc() {
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  return desc;
}

// Gives each test a fresh desktop and a DirectDraw object. Surfaces live in the test body, so they
// are released before TearDown drops the object and resets the emulation.
class DirectDrawFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 40;
  static constexpr int kHeight = 30;

  // Desktop state is reset before the mode is set, so the 32-bit 40 x 30 mode is in force when
  // DirectDraw is opened. A failed assertion here keeps the test body from running.
  void SetUp() override {
    platform::desktop::ResetDesktopState();
    SetMode(32);
    platform::ddraw::ResetDisplayEmulation();
    directDraw_ = OpenDirectDraw();
    ASSERT_TRUE(directDraw_);
  }
  void TearDown() override {
    directDraw_.Reset();
    platform::ddraw::ResetDisplayEmulation();
  }

  static void SetMode(int bits, int width = kWidth, int height = kHeight, int refresh = 60) {
    platform::desktop::SetDisplayMode(platform::desktop::DisplayMode{width, height, bits, refresh});
  }

  // DirectDrawCreate gives the first interface, and version 7 is asked of it. QueryInterface adds
  // its own reference, so the object outlives the release of the first one on return. Failure
  // gives an empty Ref, which SetUp checks.
  static Ref<IDirectDraw7> OpenDirectDraw() {
    Ref<IDirectDraw> first;
    if (DirectDrawCreate(nullptr, first.out(), nullptr) != DD_OK) return {};
    Ref<IDirectDraw7> seventh;
    if (first->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(seventh.out())) != S_OK) return {};
    seventh->SetCooperativeLevel(nullptr, DDSCL_NORMAL | DDSCL_MULTITHREADED | DDSCL_FPUSETUP);
    return seventh;
  }

  HRESULT Create(DDSURFACEDESC2 desc, Surface& surface) {
    return directDraw_->CreateSurface(&desc, surface.out(), nullptr);
  }

  // Functions that return a value cannot use ASSERT, so a failed creation is recorded and the
  // empty surface is still returned.
  Surface Offscreen(int width, int height, SurfaceFormat format, DWORD memory = DDSCAPS_SYSTEMMEMORY) {
    DDSURFACEDESC2 desc = EmptyDesc();
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = width;
    desc.dwHeight = height;
    desc.ddpfPixelFormat = platform::ddraw::DescribeFormat(format);
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | memory;
    Surface surface;
    EXPECT_EQ(Create(desc, surface), DD_OK);
    return surface;
  }

  // Returns the result instead of checking it, so a test can also expect a refusal. The count
  // leaves out the front buffer: 1 makes a chain of two, and the flip and complex flags are added
  // only for a chain.
  HRESULT CreateOverlay(SurfaceFormat format, int backBuffers, Surface& overlay, int width = kWidth,
                        int height = kHeight) {
    DDSURFACEDESC2 desc = EmptyDesc();
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = width;
    desc.dwHeight = height;
    desc.ddpfPixelFormat = platform::ddraw::DescribeFormat(format);
    desc.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY;
    if (backBuffers > 0) {
      desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
      desc.dwBackBufferCount = backBuffers;
      desc.ddsCaps.dwCaps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    }
    return Create(desc, overlay);
  }

  Surface Overlay(SurfaceFormat format, int backBuffers) {
    Surface overlay;
    EXPECT_EQ(CreateOverlay(format, backBuffers, overlay), DD_OK);
    return overlay;
  }

  // Gives no size or format, because the primary takes both from the current display mode.
  Surface Primary() {
    DDSURFACEDESC2 desc = EmptyDesc();
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    Surface surface;
    EXPECT_EQ(Create(desc, surface), DD_OK);
    return surface;
  }

  // Returns the buffer attached behind the given one, with its own reference. Calling it again on
  // the result walks further down a chain.
  static Surface BackBuffer(IDirectDrawSurface7* front) {
    DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
    Surface back;
    EXPECT_EQ(front->GetAttachedSurface(&caps, back.out()), DD_OK);
    return back;
  }

  // Writes value(x, y) into every pixel (RGB formats: as many bytes as a pixel has).
  static void Paint(IDirectDrawSurface7* surface, const std::function<DWORD(int, int)>& value) {
    DDSURFACEDESC2 desc = EmptyDesc();
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    // Three bytes for 24-bit formats, two for 16-bit ones. The copy below takes that many low
    // bytes of the value, which relies on little-endian order.
    const int bytes = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8);
    auto* bits = static_cast<std::uint8_t*>(desc.lpSurface);
    for (DWORD y = 0; y < desc.dwHeight; ++y) {
      for (DWORD x = 0; x < desc.dwWidth; ++x) {
        DWORD v = value(static_cast<int>(x), static_cast<int>(y));
        // Rows are lPitch bytes apart, which can be more than width times pixel size because of
        // padding.
        std::memcpy(bits + y * desc.lPitch + x * bytes, &v, bytes);
      }
    }
    ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
  }
  static void PaintAll(IDirectDrawSurface7* surface, DWORD value) {
    Paint(surface, [value](int, int) { return value; });
  }

  // The desktop's background colour, as a program sets it; the screen repaints in it.
  static void SetDesktopColour(COLORREF colour) {
    int element = COLOR_BACKGROUND;
    ASSERT_TRUE(SetSysColors(1, &element, &colour));
    // Changing the system colour alone does not reach the emulated screen; this call tells it to
    // repaint.
    platform::ddraw::DesktopBackgroundChanged();
  }

  static DWORD PixelAt(IDirectDrawSurface7* surface, int x, int y) {
    DDSURFACEDESC2 desc = EmptyDesc();
    EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    const int bytes = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8);
    // Starts as zero because formats under 32 bits fill only the low bytes. In Rgb565 a red pixel
    // reads as 0xF800.
    DWORD v = 0;
    std::memcpy(&v, static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * bytes, bytes);
    EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
    return v;
  }

  // The value is a raw pixel in the surface's format, not a COLORREF. Without a rectangle the
  // whole surface is filled.
  static HRESULT Fill(IDirectDrawSurface7* surface, DWORD value, RECT* rect = nullptr) {
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof(fx));
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = value;
    return surface->Blt(rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
  }

  // Shows the whole overlay over the whole primary. The key is a range, and equal ends make it a
  // single colour, which must be given in the primary's pixel format.
  static HRESULT ShowKeyed(IDirectDrawSurface7* overlay, IDirectDrawSurface7* primary, DWORD key) {
    DDOVERLAYFX fx;
    std::memset(&fx, 0, sizeof(fx));
    fx.dwSize = sizeof(fx);
    fx.dckDestColorkey = DDCOLORKEY{key, key};
    return overlay->UpdateOverlay(nullptr, primary, nullptr, DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE | DDOVER_DDFX, &fx);
  }

  Ref<IDirectDraw7> directDraw_;
};

}  // namespace ddtest
