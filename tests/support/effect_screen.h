// A small virtual screen for the effect tests: an overlay with its flip chain showing the old
// picture, the screen buffer holding the new one, and a recording of every flip and every
// write to the visible overlay while an effect runs. Every pixel format of the overlay works.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/wallpaper.h"
#include "platform/wintypes.h"

namespace effects_test {

constexpr int kXrgb32 = 1;  // pixel-format index of a 32-bit overlay without alpha
constexpr int kUyvy = 10;   // a 4:2:2 YUV overlay: the effects step by 2 pixels

// The old picture shows a different colour at every pixel, and so does the new one; no pixel
// of one equals a pixel of the other or the desktop colour. (32-bit screens; on a YUV screen
// each pixel pair carries its picture, column and row.)
std::uint32_t OldPixel(int x, int y);
std::uint32_t NewPixel(int x, int y);
// The 32-bit pixel of a picture with another tag (the old picture has 0x80, the new one 0x40).
std::uint32_t TaggedPixel(std::uint8_t tag, int x, int y);
// Pixels of the other formats: 24-bit pixels are the low three bytes of the 32-bit one; 16-bit
// pixels are (tag << 8) ^ (x << 5) ^ y, so the old picture has bit 15 set and the new one not.
std::uint16_t TaggedPixel16(std::uint8_t tag, int x, int y);

// The front buffer as it was after one recorded event, in the surface's own bytes.
struct Snapshot {
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;
  int bytesPerPixel = 0;  // 2 for YUV pixels
  std::vector<std::uint8_t> bytes;

  // The pixel of a 32-bit surface.
  std::uint32_t At(int x, int y) const;
  // The bytes of a pixel of any surface, as a little-endian value.
  std::uint32_t Value(int x, int y) const;
  bool operator==(const Snapshot&) const = default;
};

struct Event {
  bool flip = false;  // a flip; else a write to the visible overlay
  RECT area{};        // the written area (writes only)
  Snapshot front;     // empty for writes unless snapshots of writes are kept
};

struct ScreenSetup {
  int width = 41;
  int height = 31;
  int formatIndex = kXrgb32;
  int backBuffers = 1;
  bool snapshotWrites = true;  // off for effects with thousands of writes when only areas matter
  bool flipIntervals = true;   // the driver accepts flips at every n-th refresh
  bool snapshotFlips = true;   // off for large screens when only the count of flips matters
};

class EffectScreen {
 public:
  explicit EffectScreen(const ScreenSetup& setup);
  ~EffectScreen();
  EffectScreen(const EffectScreen&) = delete;
  EffectScreen& operator=(const EffectScreen&) = delete;

  CWallpaper& Wallpaper();
  const ScreenSetup& Setup() const { return setup_; }

  // Events recorded since the screen was made (or since ClearEvents).
  std::vector<Event> Events() const;
  void ClearEvents();
  std::vector<Event> Flips() const;
  std::vector<RECT> WrittenAreas() const;
  int PrimingFlips() const { return setup_.backBuffers + 1; }

  // The front buffer now, and what the old and new pictures look like in the same bytes.
  Snapshot Front() const;
  Snapshot OldPicture() const;
  Snapshot NewPicture() const;

  // From now on no video memory is left for new surfaces.
  void ExhaustVideoMemory();

  // Requests a stop (transition state 3) when the n-th flip (1-based) is recorded.
  void RequestStopAtFlip(int n);

  // Called on the effect's thread after each recorded event, with the number of flips so far.
  // It runs inside the display emulation: it may read and write memory, never call DirectDraw.
  using EventHook = std::function<void(const Event& event, int flips)>;
  void SetEventHook(EventHook hook);
  // Repaints the screen buffer with the 32-bit pictures of another tag, through memory alone
  // (so also from an event hook): what an effect copies afterwards carries that tag.
  void RetagNewPicture(std::uint8_t tag);

  // What the presentation routine does after the effect of a fitting picture: the screen
  // buffer into every buffer of the chain.
  void CompleteLikePresentation();

 private:
  struct Impl;
  ScreenSetup setup_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace effects_test
