/*
 * Sets up an emulated display on which a transition effect can run, and records what the effect
 * makes visible. The constructor prepares the desktop and driver profile, builds the device and
 * wallpaper, paints an old picture on the visible chain and a new one in the screen buffer, and
 * only then installs the recorder. From there flips and overlay writes arrive at EffectRecorder,
 * which stores them as events under a lock, can request a stop and passes them to a hook. Pixels
 * carry a tag and their position, so a snapshot shows which picture a pixel came from.
 */
#include "tests/support/effect_screen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "settings/settings.h"
#include "display/display_device.h"
#include "display/overlay_surface.h"
#include "display/picture_surface.h"
#include "platform/ddraw/blitter.h"
#include "platform/ddraw/driver_profile.h"
#include "platform/ddraw/present_backend.h"
#include "platform/kernel/kernel.h"
#include "platform/user/system_params.h"
#include "platform/virtual/virtual_desktop.h"
#include "transitions/composition.h"

namespace effects_test {
namespace {

using platform::ddraw::SurfaceFormat;

// Sleeps of the effects pass a thousand times faster.
constexpr double kTestTimeScale = 0.001;

// In a 32-bit pixel the tag fills the red byte, so that byte alone tells the old picture from the
// new one.
constexpr std::uint8_t kOldTag = 0x80;
constexpr std::uint8_t kNewTag = 0x40;

DDSURFACEDESC2 EmptyDesc() {
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof(desc));
  // DirectDraw checks dwSize to recognise the structure, so Lock needs it set.
  desc.dwSize = sizeof(desc);
  return desc;
}

int RowBytes(SurfaceFormat format, int width) { return static_cast<int>(platform::ddraw::PixelOffset(format, width)); }

// Copies rows of surface memory into a snapshot without padding.
Snapshot SnapshotOf(const std::uint8_t* bits, int width, int height, long pitch, SurfaceFormat format) {
  Snapshot shot;
  shot.width = width;
  shot.height = height;
  shot.bytesPerRow = RowBytes(format, width);
  shot.bytesPerPixel = platform::ddraw::BytesPerPixel(format);
  shot.bytes.resize(static_cast<std::size_t>(shot.bytesPerRow) * height);
  for (int y = 0; y < height; ++y) {
    // The source moves by the pitch and the copy by bytesPerRow, so padding bytes cannot make two
    // equal pictures differ.
    std::memcpy(shot.bytes.data() + static_cast<std::size_t>(y) * shot.bytesPerRow, bits + y * pitch,
                shot.bytesPerRow);
  }
  return shot;
}

// Writes the old or new picture into surface memory: RGB pixels carry the tag and the position;
// a YUV pixel pair carries the tag, the pair's column and the row.
void PaintRows(std::uint8_t* bits, long pitch, int width, int height, SurfaceFormat format, std::uint8_t tag) {
  const int pixelBytes = platform::ddraw::BytesPerPixel(format);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = bits + y * pitch;
    if (platform::ddraw::IsYuv(format)) {
      // Two pixels share four bytes: tag 0x80, pair 3, row 5 gives 80 03 05 80. Column and row
      // wrap at 256, and the last pixel of an odd width is left as it was.
      for (int pair = 0; pair < width / 2; ++pair) {
        const std::uint8_t bytes[4] = {tag, static_cast<std::uint8_t>(pair), static_cast<std::uint8_t>(y), tag};
        std::memcpy(row + pair * 4, bytes, 4);
      }
    } else if (pixelBytes == 2) {
      for (int x = 0; x < width; ++x) {
        const std::uint16_t value = TaggedPixel16(tag, x, y);
        std::memcpy(row + x * 2, &value, 2);
      }
    } else {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t value = TaggedPixel(tag, x, y);
        // Copies the low bytes of a little-endian value. With three bytes per pixel only the top
        // byte is dropped, which TaggedPixel leaves zero.
        std::memcpy(row + x * pixelBytes, &value, static_cast<std::size_t>(pixelBytes));
      }
    }
  }
}

// Memory of a surface as a lock hands it out.
struct SurfaceMemory {
  std::uint8_t* bits = nullptr;
  long pitch = 0;
  int width = 0;
  int height = 0;
  SurfaceFormat format = SurfaceFormat::Unknown;
};

// Locks the surface, hands its memory to `use`, unlocks it.
template <typename Use>
bool WithMemory(IDirectDrawSurface7* surface, DWORD flags, Use use) {
  DDSURFACEDESC2 desc = EmptyDesc();
  // When the surface is null or the lock fails, `use` is not called and the result is false.
  if (!surface || surface->Lock(nullptr, &desc, DDLOCK_WAIT | flags, nullptr) != DD_OK) return false;
  use(SurfaceMemory{static_cast<std::uint8_t*>(desc.lpSurface), desc.lPitch, static_cast<int>(desc.dwWidth),
                    static_cast<int>(desc.dwHeight), platform::ddraw::ClassifyPixelFormat(desc.ddpfPixelFormat)});
  return surface->Unlock(nullptr) == DD_OK;
}

bool PaintPicture(IDirectDrawSurface7* surface, std::uint8_t tag) {
  return WithMemory(surface, 0, [tag](const SurfaceMemory& m) {
    PaintRows(m.bits, m.pitch, m.width, m.height, m.format, tag);
  });
}

Snapshot ReadSurface(IDirectDrawSurface7* surface) {
  // Returned as constructed when the surface cannot be locked.
  Snapshot shot;
  WithMemory(surface, DDLOCK_READONLY, [&shot](const SurfaceMemory& m) {
    shot = SnapshotOf(m.bits, m.width, m.height, m.pitch, m.format);
  });
  return shot;
}

}  // namespace

std::uint32_t TaggedPixel(std::uint8_t tag, int x, int y) {
  // Tag 0x80 at x = 300, y = 5 gives 0x802C05, since 300 & 0xFF is 0x2C. The pattern repeats every
  // 256 pixels in both directions.
  return (static_cast<DWORD>(tag) << 16) | (static_cast<DWORD>(x & 0xFF) << 8) | static_cast<DWORD>(y & 0xFF);
}

std::uint16_t TaggedPixel16(std::uint8_t tag, int x, int y) {
  // Tag 0x80 at x = 3, y = 7 gives 0x8000 ^ 0x60 ^ 0x07 = 0x8067. From row 32 on, y overlaps the
  // bits of x, so different positions can share a value: (1, 0) and (0, 32) both add 0x20. From x
  // = 512 on, the column reaches the tag's bits.
  return static_cast<std::uint16_t>((tag << 8) ^ (x << 5) ^ y);
}

std::uint32_t OldPixel(int x, int y) { return TaggedPixel(kOldTag, x, y); }
std::uint32_t NewPixel(int x, int y) { return TaggedPixel(kNewTag, x, y); }

std::uint32_t Snapshot::At(int x, int y) const {
  std::uint32_t value = 0;
  // Steps in units of four bytes whatever the format: x is a pixel in a 32-bit snapshot, but a
  // pixel pair in a YUV one. The position is not checked against the size.
  std::memcpy(&value, bytes.data() + static_cast<std::size_t>(y) * bytesPerRow + static_cast<std::size_t>(x) * 4, 4);
  return value;
}

std::uint32_t Snapshot::Value(int x, int y) const {
  std::uint32_t value = 0;
  // Uses the snapshot's own pixel size; bytes beyond it stay zero, so the 16-bit pixel 0x8067
  // reads as 0x00008067.
  std::memcpy(&value,
              bytes.data() + static_cast<std::size_t>(y) * bytesPerRow + static_cast<std::size_t>(x) * bytesPerPixel,
              static_cast<std::size_t>(bytesPerPixel));
  return value;
}

// Hears the emulation's flips and visible writes; may request a stop at a given flip.
class EffectRecorder final : public platform::ddraw::FrameObserver {
 public:
  EffectRecorder(CWallpaper& wallpaper, bool snapshotWrites, bool snapshotFlips)
      : wallpaper_(wallpaper), snapshotWrites_(snapshotWrites), snapshotFlips_(snapshotFlips) {}

  void OnFlip(const platform::ddraw::SurfaceView& newFront) override {
    Event event;
    event.flip = true;
    event.area = RECT{0, 0, newFront.width, newFront.height};
    // A snapshot copies the whole surface, so it is taken only when the set-up asks for it.
    if (snapshotFlips_) {
      event.front = SnapshotOf(newFront.bits, newFront.width, newFront.height, newFront.pitch, newFront.format);
    }
    Record(std::move(event));
  }

  void OnVisibleWrite(platform::ddraw::VisibleSurface surface, const RECT& area,
                      const platform::ddraw::SurfaceView& after) override {
    // Writes to other visible surfaces are dropped here, so the recorded areas are those of the
    // overlay.
    if (surface != platform::ddraw::VisibleSurface::Overlay) return;
    Event event;
    event.area = area;
    if (snapshotWrites_) event.front = SnapshotOf(after.bits, after.width, after.height, after.pitch, after.format);
    Record(std::move(event));
  }

  void SetHook(EffectScreen::EventHook hook) {
    std::lock_guard<std::mutex> hold(lock_);
    hook_ = std::move(hook);
  }

  std::vector<Event> Events() const {
    std::lock_guard<std::mutex> hold(lock_);
    return events_;
  }
  void Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    events_.clear();
    // Flip counting starts again but stopAtFlip_ stays, so a stop requested earlier then refers to
    // the flips after the clear.
    flips_ = 0;
  }
  void StopAtFlip(int n) {
    std::lock_guard<std::mutex> hold(lock_);
    stopAtFlip_ = n;
  }

 private:
  void Record(Event event) {
    EffectScreen::EventHook hook;
    int flips = 0;
    {
      std::lock_guard<std::mutex> hold(lock_);
      // The count rises before the comparison, so the first flip is number 1 and the initial
      // stopAtFlip_ of -1 never matches. The request is stored while the flip is still being
      // reported, before the hook runs.
      if (event.flip && ++flips_ == stopAtFlip_) wallpaper_.transitionState.store(kTransitionStopRequested);
      flips = flips_;
      hook = hook_;
      events_.push_back(event);
    }
    // Called on a copy after the lock is released: the hook may call Events, Clear or SetHook,
    // which take the same non-recursive mutex. The event is already in the list, and for a write
    // `flips` is the number of flips so far.
    if (hook) hook(event, flips);
  }

  CWallpaper& wallpaper_;
  bool snapshotWrites_;
  bool snapshotFlips_;
  mutable std::mutex lock_;
  std::vector<Event> events_;
  int flips_ = 0;
  int stopAtFlip_ = -1;
  EffectScreen::EventHook hook_;
};

struct EffectScreen::Impl {
  SurfaceSet surfaces;
  std::unique_ptr<CDisplayDevice> device;
  CSettings settings;
  RECT placement{};
  RECT visiblePart{};
  CRITICAL_SECTION wallpaperLock{};
  std::unique_ptr<CWallpaper> wallpaper;
  std::unique_ptr<EffectRecorder> recorder;
  Snapshot oldPicture;
  SurfaceMemory newPictureMemory;  // stays valid while the screen buffer exists
};

EffectScreen::EffectScreen(const ScreenSetup& setup) : setup_(setup), impl_(std::make_unique<Impl>()) {
  SetTimeScale(kTestTimeScale);
  platform::desktop::ResetDesktopState();
  platform::desktop::SetDisplayMode(platform::desktop::DisplayMode{setup.width, setup.height, 32, 60});
  platform::ddraw::ResetDisplayEmulation();
  platform::ddraw::DriverProfile profile = platform::ddraw::GetDriverProfile();
  profile.overlayFormats = platform::ddraw::FormatSet{static_cast<SurfaceFormat>(setup.formatIndex)};
  profile.maxBackBuffers = setup.backBuffers;
  profile.flipIntervals = setup.flipIntervals;
  // The profile has to be in place before the device below is prepared, so that it meets the
  // single overlay format and the back buffer limit under test.
  platform::ddraw::SetDriverProfile(profile);

  impl_->device = std::make_unique<CDisplayDevice>(&impl_->surfaces, kKeyColour);
  // Records the failure without leaving the constructor, so the steps below still run.
  if (!impl_->device->Prepare(false)) ADD_FAILURE() << "the display device could not be prepared";
  InitializeCriticalSection(&impl_->wallpaperLock);
  impl_->wallpaper = std::make_unique<CWallpaper>(&impl_->placement, &impl_->visiblePart, nullptr, 6, 128,
                                                  impl_->device.get(), impl_->settings, &impl_->wallpaperLock);
  CWallpaper& w = *impl_->wallpaper;
  w.transitionState.store(kTransitionRunning);

  // Every buffer of the chain shows the old picture; the screen buffer holds the new one.
  if (setup.backBuffers == 0) {
    PaintPicture(w.overlay->Interface(), kOldTag);
  } else {
    // A chain has one buffer more than its back buffers: with two, three rounds of paint and flip
    // put the old picture into all three.
    for (int i = 0; i <= setup.backBuffers; ++i) {
      PaintPicture(w.backBuffer->Interface(), kOldTag);
      w.Flip();
    }
  }
  PaintPicture(w.screenBuffer->Interface(), kNewTag);
  // Keeps the address beyond the unlock, for RetagNewPicture.
  WithMemory(w.screenBuffer->Interface(), 0, [this](const SurfaceMemory& m) { impl_->newPictureMemory = m; });
  impl_->oldPicture = ReadSurface(w.overlay->Interface());

  // Installed last, so the paints and flips of the set-up do not appear among the events.
  impl_->recorder = std::make_unique<EffectRecorder>(w, setup.snapshotWrites, setup.snapshotFlips);
  platform::ddraw::SetFrameObserver(impl_->recorder.get());
}

EffectScreen::~EffectScreen() {
  // The observer goes first, so nothing reaches the recorder during the teardown. The wallpaper
  // was given the device and the lock's address, so it is destroyed before both.
  platform::ddraw::SetFrameObserver(nullptr);
  impl_->wallpaper.reset();
  impl_->device.reset();
  DeleteCriticalSection(&impl_->wallpaperLock);
  platform::ddraw::ResetDisplayEmulation();
}

CWallpaper& EffectScreen::Wallpaper() { return *impl_->wallpaper; }

std::vector<Event> EffectScreen::Events() const { return impl_->recorder->Events(); }

void EffectScreen::ClearEvents() { impl_->recorder->Clear(); }

std::vector<Event> EffectScreen::Flips() const {
  std::vector<Event> flips;
  for (const Event& event : Events()) {
    if (event.flip) flips.push_back(event);
  }
  return flips;
}

std::vector<RECT> EffectScreen::WrittenAreas() const {
  std::vector<RECT> areas;
  for (const Event& event : Events()) {
    if (!event.flip) areas.push_back(event.area);
  }
  return areas;
}

Snapshot EffectScreen::Front() const { return ReadSurface(impl_->wallpaper->overlay->Interface()); }
// The copy made at construction, because the effect overwrites the visible picture; NewPicture
// reads the screen buffer afresh and so shows a later retag.
Snapshot EffectScreen::OldPicture() const { return impl_->oldPicture; }
Snapshot EffectScreen::NewPicture() const { return ReadSurface(impl_->wallpaper->screenBuffer->Interface()); }

void EffectScreen::ExhaustVideoMemory() {
  platform::ddraw::DriverProfile profile = platform::ddraw::GetDriverProfile();
  // Sets the total to what is already in use, which leaves nothing for a further surface.
  profile.videoMemoryBytes = platform::ddraw::VideoMemoryInUse();
  platform::ddraw::SetDriverProfile(profile);
}

void EffectScreen::RequestStopAtFlip(int n) { impl_->recorder->StopAtFlip(n); }

void EffectScreen::SetEventHook(EventHook hook) { impl_->recorder->SetHook(std::move(hook)); }

void EffectScreen::RetagNewPicture(std::uint8_t tag) {
  const SurfaceMemory& m = impl_->newPictureMemory;
  // Writes through the address saved at construction, without a Lock or Unlock call.
  PaintRows(m.bits, m.pitch, m.width, m.height, m.format, tag);
}

void EffectScreen::CompleteLikePresentation() { transitions::FillChainFromScreenBuffer(*impl_->wallpaper); }

}  // namespace effects_test
