// Internal: what one CreateSurface made (a single surface or an overlay's flip chain), and the
// screen memory the primary surfaces show. Every field is guarded by the adapter's mutex.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ddraw/blitter.h"
#include "platform/ddraw/pixel_buffer.h"
#include "platform/ddraw/present_backend.h"

namespace platform::ddraw {

class SurfaceObject;
class DirectDrawObject;
class ClipperObject;

enum class SurfaceRole { Primary, Offscreen, Overlay };

// A front buffer and at most three back buffers.
constexpr int kMaxChainLength = 4;

// Lock and device-context state of one buffer (of the screen, for primary surfaces).
struct AccessState {
  bool locked = false;
  bool lockedForWrite = false;
  RECT lockedRect{};
  HDC dc = nullptr;  // handed out by GetDC
  bool Busy() const { return locked || dc; }
};

// The display memory of one display mode, painted by the desktop.
struct Screen {
  PixelBuffer memory;
  int width = 0;
  int height = 0;
  long pitch = 0;
  SurfaceFormat format = SurfaceFormat::Unknown;
  static constexpr COLORREF kUnpainted = 0xFFFFFFFF;
  COLORREF paintedColour = kUnpainted;
  AccessState access;

  PixelArea Area() { return PixelArea{memory.data(), width, height, pitch, format}; }
};

// Bytes a row of the format takes, rounded up to whole DWORDs.
long PitchFor(SurfaceFormat format, int width);

class SurfaceChain {
 public:
  SurfaceRole role = SurfaceRole::Offscreen;
  SurfaceFormat format = SurfaceFormat::Unknown;
  int width = 0;
  int height = 0;
  long pitch = 0;
  bool videoMemory = false;
  std::uint64_t videoBytes = 0;  // held against the budget while not lost
  bool lost = false;
  bool destroyed = false;  // the front surface was released, or its DirectDraw object

  std::vector<PixelBuffer> buffers;  // front first (not for the primary)
  std::shared_ptr<Screen> screen;    // the primary's memory
  std::array<AccessState, kMaxChainLength> access;

  int rotation = 0;         // flips so far, modulo the chain length
  int displayedBuffer = 0;  // buffer the display shows (an overlay front buffer, at the last vblank)
  bool flipPending = false;
  std::uint64_t flipDueVblank = 0;

  // Overlay placement from the last UpdateOverlay.
  RECT overlaySource{};
  RECT overlayDest{};
  bool overlayKeyed = false;
  DDCOLORKEY overlayKey{};

  std::array<SurfaceObject*, kMaxChainLength> nodes{};  // the live surface object of each slot
  DirectDrawObject* owner = nullptr;
  ClipperObject* clipper = nullptr;  // one reference held

  int SlotCount() const { return role == SurfaceRole::Primary ? 1 : static_cast<int>(buffers.size()); }
  int BackBufferCount() const { return SlotCount() - 1; }
  int BufferIndex(int slot) const { return (slot + rotation) % SlotCount(); }
  PixelArea SlotArea(int slot);
  AccessState& Access(int slot) { return role == SurfaceRole::Primary ? screen->access : access[slot]; }
  bool AnyBusy();
  SurfaceView DisplayedView();
};

}  // namespace platform::ddraw
