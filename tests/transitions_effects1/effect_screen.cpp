/*
 * Sets up a desktop, display device and wallpaper on the display emulation, with one known picture
 * in every buffer of the flip chain and another in the screen buffer, and records what an effect
 * does to the overlay. The constructor paints the chain first and installs the recorder last, so a
 * recording starts empty. While an effect runs, the emulation calls the recorder, which stores
 * events under a lock, and the accessors filter copies of that list. Desktop mode, driver profile
 * and frame observer are set through free functions and reset by the next screen, so the lifetimes
 * of two screens must not overlap.
 */
#include "tests/transitions_effects1/effect_screen.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "app/settings.h"
#include "display/display_device.h"
#include "display/overlay_surface.h"
#include "display/picture_surface.h"
#include "platform/ddraw/blitter.h"
#include "platform/ddraw/driver_profile.h"
#include "platform/ddraw/present_backend.h"
#include "platform/kernel/kernel.h"
#include "platform/user/system_params.h"
#include "transitions/composition.h"

namespace effects_test {
namespace {

using platform::ddraw::SurfaceFormat;

// Sleeps of the effects pass a thousand times faster.
constexpr double kTestTimeScale = 0.001;

constexpr std::uint8_t kOldTag = 0x80;
constexpr std::uint8_t kNewTag = 0x40;

// Gives tag, column and row one byte each: tag 0x80 at x = 3, y = 5 makes 0x00800305. Column and
// row keep their low 8 bits, so the colours repeat beyond 256 pixels in either direction.
DWORD TaggedPixel(std::uint8_t tag, int x, int y) {
  return (static_cast<DWORD>(tag) << 16) | (static_cast<DWORD>(x & 0xFF) << 8) | static_cast<DWORD>(y & 0xFF);
}

// DirectDraw wants dwSize filled in before Lock accepts the descriptor; the zeroed rest keeps
// stray flags out.
DDSURFACEDESC2 EmptyDesc() {
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  return desc;
}

// The offset of the pixel just past the row is the row's length in bytes.
int RowBytes(SurfaceFormat format, int width) { return static_cast<int>(platform::ddraw::PixelOffset(format, width)); }

// Copies rows of surface memory into a snapshot without padding.
Snapshot SnapshotOf(const std::uint8_t* bits, int width, int height, long pitch, SurfaceFormat format) {
  Snapshot shot;
  shot.width = width;
  shot.height = height;
  shot.bytesPerRow = RowBytes(format, width);
  shot.bytes.resize(static_cast<std::size_t>(shot.bytesPerRow) * height);
  for (int y = 0; y < height; ++y) {
    // Source rows lie `pitch` bytes apart, copied rows `bytesPerRow` apart. Dropping the padding
    // lets snapshots of surfaces with different pitches be compared byte for byte.
    std::memcpy(shot.bytes.data() + static_cast<std::size_t>(y) * shot.bytesPerRow, bits + y * pitch,
                shot.bytesPerRow);
  }
  return shot;
}

// Writes the old or new picture into a surface: 32-bit pixels carry the tag and the position;
// a YUV pixel pair carries the tag, the pair's column and the row.
bool PaintPicture(IDirectDrawSurface7* surface, std::uint8_t tag, bool yuv) {
  DDSURFACEDESC2 desc = EmptyDesc();
  // A null surface or a failed lock answers false with nothing painted.
  if (!surface || surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return false;
  auto* bits = static_cast<std::uint8_t*>(desc.lpSurface);
  for (DWORD y = 0; y < desc.dwHeight; ++y) {
    std::uint8_t* row = bits + y * desc.lPitch;
    if (yuv) {
      // Pair 3 of row 5 with tag 0x40 becomes the bytes 40 03 05 40. The division drops an odd
      // last column, so YUV screens need an even width.
      for (DWORD pair = 0; pair < desc.dwWidth / 2; ++pair) {
        const std::uint8_t bytes[4] = {tag, static_cast<std::uint8_t>(pair), static_cast<std::uint8_t>(y), tag};
        std::memcpy(row + pair * 4, bytes, 4);
      }
    } else {
      // Four bytes per pixel are written here, so a format that is not YUV has to be a 32-bit one.
      for (DWORD x = 0; x < desc.dwWidth; ++x) {
        const DWORD value = TaggedPixel(tag, static_cast<int>(x), static_cast<int>(y));
        std::memcpy(row + x * 4, &value, 4);
      }
    }
  }
  return surface->Unlock(nullptr) == DD_OK;
}

// Takes size, pitch and format from the surface's own descriptor, so overlay and screen buffer are
// read the same way. A null surface or a failed lock gives an empty snapshot.
Snapshot ReadSurface(IDirectDrawSurface7* surface) {
  DDSURFACEDESC2 desc = EmptyDesc();
  if (!surface || surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) != DD_OK) return {};
  const SurfaceFormat format = platform::ddraw::ClassifyPixelFormat(desc.ddpfPixelFormat);
  Snapshot shot = SnapshotOf(static_cast<const std::uint8_t*>(desc.lpSurface), static_cast<int>(desc.dwWidth),
                             static_cast<int>(desc.dwHeight), desc.lPitch, format);
  // The copy has to be finished by now: the pointer from Lock is valid only until Unlock.
  surface->Unlock(nullptr);
  return shot;
}

}  // namespace

std::uint32_t OldPixel(int x, int y) { return TaggedPixel(kOldTag, x, y); }
std::uint32_t NewPixel(int x, int y) { return TaggedPixel(kNewTag, x, y); }

// Assumes four-byte pixels and a position inside the picture; nothing checks the range. On a
// 41-pixel row of 164 bytes, pixel (2, 1) starts at byte 164 + 8 = 172.
std::uint32_t Snapshot::At(int x, int y) const {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + static_cast<std::size_t>(y) * bytesPerRow + static_cast<std::size_t>(x) * 4, 4);
  return value;
}

// Hears the emulation's flips and visible writes; may request a stop at a given flip.
class EffectRecorder final : public platform::ddraw::FrameObserver {
 public:
  EffectRecorder(CWallpaper& wallpaper, bool snapshotWrites) : wallpaper_(wallpaper), snapshotWrites_(snapshotWrites) {}

  void OnFlip(const platform::ddraw::SurfaceView& newFront) override {
    std::lock_guard<std::mutex> hold(lock_);
    Event event;
    event.flip = true;
    event.area = RECT{0, 0, newFront.width, newFront.height};
    event.front = SnapshotOf(newFront.bits, newFront.width, newFront.height, newFront.pitch, newFront.format);
    events_.push_back(std::move(event));
    // The stop is stored inside the flip callback, so the effect can see it at its first check
    // after this flip. The count starts at 1 for the first flip, and the initial -1 of
    // `stopAtFlip_` never matches it.
    if (++flips_ == stopAtFlip_) wallpaper_.transitionState.store(kTransitionStopRequested);
  }

  void OnVisibleWrite(platform::ddraw::VisibleSurface surface, const RECT& area,
                      const platform::ddraw::SurfaceView& after) override {
    // Writes to other visible surfaces are not part of an effect's recording.
    if (surface != platform::ddraw::VisibleSurface::Overlay) return;
    std::lock_guard<std::mutex> hold(lock_);
    Event event;
    event.area = area;
    // With snapshots off, the event still carries its area, and `front` stays empty.
    if (snapshotWrites_) event.front = SnapshotOf(after.bits, after.width, after.height, after.pitch, after.format);
    events_.push_back(std::move(event));
  }

  // Hands out a copy made under the lock, so a caller can walk it while more events arrive.
  std::vector<Event> Events() const {
    std::lock_guard<std::mutex> hold(lock_);
    return events_;
  }
  // Flip counting restarts too, but a stop number already set stays and then counts from here.
  void Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    events_.clear();
    flips_ = 0;
  }
  void StopAtFlip(int n) {
    std::lock_guard<std::mutex> hold(lock_);
    stopAtFlip_ = n;
  }

 private:
  // Needed only to store a stop request. The observer is detached before the wallpaper is
  // destroyed, so no callback reaches a dead reference.
  CWallpaper& wallpaper_;
  bool snapshotWrites_;
  mutable std::mutex lock_;
  std::vector<Event> events_;
  int flips_ = 0;
  int stopAtFlip_ = -1;
};

// The device gets the address of `surfaces`, and the wallpaper those of both rectangles, the lock
// and the device, so these must stay in place and outlive their users.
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
};

EffectScreen::EffectScreen(const ScreenSetup& setup) : setup_(setup), impl_(std::make_unique<Impl>()) {
  SetTimeScale(kTestTimeScale);
  platform::desktop::ResetDesktopState();
  platform::desktop::SetDisplayMode(platform::desktop::DisplayMode{setup.width, setup.height, 32, 60});
  platform::ddraw::ResetDisplayEmulation();
  platform::ddraw::DriverProfile profile = platform::ddraw::GetDriverProfile();
  // With a single overlay format on offer, the device cannot settle on a different one than the
  // test asked for.
  profile.overlayFormats = platform::ddraw::FormatSet{static_cast<SurfaceFormat>(setup.formatIndex)};
  profile.maxBackBuffers = setup.backBuffers;
  platform::ddraw::SetDriverProfile(profile);

  impl_->device = std::make_unique<CDisplayDevice>(&impl_->surfaces, kKeyColour);
  if (!impl_->device->Prepare(false)) ADD_FAILURE() << "the display device could not be prepared";
  InitializeCriticalSection(&impl_->wallpaperLock);
  impl_->wallpaper = std::make_unique<CWallpaper>(&impl_->placement, &impl_->visiblePart, nullptr, 6, 128,
                                                  impl_->device.get(), impl_->settings, &impl_->wallpaperLock);
  CWallpaper& w = *impl_->wallpaper;
  w.transitionState.store(kTransitionRunning);

  // Every buffer of the chain shows the old picture; the screen buffer holds the new one.
  const bool yuv = setup.formatIndex > 9;
  // Without back buffers there is nothing to flip, so the overlay is painted directly.
  if (setup.backBuffers == 0) {
    PaintPicture(w.overlay->Interface(), kOldTag, yuv);
  } else {
    // The chain has one buffer more than its back buffers. Each round paints the current back
    // buffer and flips it away, so two back buffers take three rounds.
    for (int i = 0; i <= setup.backBuffers; ++i) {
      PaintPicture(w.backBuffer->Interface(), kOldTag, yuv);
      w.Flip();
    }
  }
  PaintPicture(w.screenBuffer->Interface(), kNewTag, yuv);
  // Read now, because the effect will overwrite the overlay.
  impl_->oldPicture = ReadSurface(w.overlay->Interface());

  // Installed after the painting and flips above, which would otherwise appear as events and shift
  // the flip count.
  impl_->recorder = std::make_unique<EffectRecorder>(w, setup.snapshotWrites);
  platform::ddraw::SetFrameObserver(impl_->recorder.get());
}

// The order matters: the observer goes first so that teardown is not recorded, then the wallpaper
// before the device and the lock it was given, and the emulation is reset once its users are gone.
EffectScreen::~EffectScreen() {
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

// Areas keep the order in which they were written, which tests of drawing order rely on.
std::vector<RECT> EffectScreen::WrittenAreas() const {
  std::vector<RECT> areas;
  for (const Event& event : Events()) {
    if (!event.flip) areas.push_back(event.area);
  }
  return areas;
}

Snapshot EffectScreen::Front() const { return ReadSurface(impl_->wallpaper->overlay->Interface()); }
Snapshot EffectScreen::OldPicture() const { return impl_->oldPicture; }
// Reads the screen buffer at the time of the call, so it follows later writes to it, unlike the
// stored old picture.
Snapshot EffectScreen::NewPicture() const { return ReadSurface(impl_->wallpaper->screenBuffer->Interface()); }

// Lowers the limit to exactly what is in use: existing surfaces stay, and a new one finds no room
// unless something is freed first.
void EffectScreen::ExhaustVideoMemory() {
  platform::ddraw::DriverProfile profile = platform::ddraw::GetDriverProfile();
  profile.videoMemoryBytes = platform::ddraw::VideoMemoryInUse();
  platform::ddraw::SetDriverProfile(profile);
}

// A number the count has already passed has no effect until ClearEvents restarts the count.
void EffectScreen::RequestStopAtFlip(int n) { impl_->recorder->StopAtFlip(n); }

void EffectScreen::CompleteLikePresentation() { transitions::FillChainFromScreenBuffer(*impl_->wallpaper); }

}  // namespace effects_test
