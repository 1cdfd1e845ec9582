// Frame recording on the virtual desktop: every front buffer as it is flipped and every write to
// a visible surface (the primary, an overlay's front buffer), in order; the visible screen on
// demand and as a PNG snapshot. Recording is off until a test starts it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ddraw/present_backend.h"

namespace platform::virtual_desktop {

// A copy of surface memory: rows of `pitch` bytes, in the surface's own format.
struct SurfaceImage {
  ddraw::SurfaceFormat format = ddraw::SurfaceFormat::Unknown;
  int width = 0;
  int height = 0;
  long pitch = 0;
  std::vector<std::uint8_t> bytes;

  // The raw pixel value (for YUV formats: the four bytes of the pixel's pair, first byte lowest).
  DWORD Pixel(int x, int y) const;
  // The pixel as the display shows it, 0x00RRGGBB.
  std::uint32_t Colour(int x, int y) const;
};

enum class FrameKind {
  Flip,          // the new front buffer, copied when Flip was called
  OverlayWrite,  // an overlay's front buffer after a write into `area`
  PrimaryWrite,  // the primary after a write into `area` (the desktop's repaints included)
};

struct RecordedFrame {
  std::uint64_t sequence = 0;  // counts up from 1 across all kinds
  FrameKind kind = FrameKind::Flip;
  RECT area{};  // what was written (the whole surface for flips)
  SurfaceImage image;
};

struct RecordingLimits {
  std::size_t maxFrames = 20000;
  std::size_t maxBytes = std::size_t{256} << 20;
};

// Starts recording afresh (what was recorded is dropped); frames beyond a limit are counted as
// dropped, not kept.
void StartRecording(RecordingLimits limits = {});
void StopRecording();
bool IsRecording();
std::vector<RecordedFrame> RecordedFrames();
std::vector<RecordedFrame> RecordedFrames(FrameKind kind);
std::size_t DroppedFrames();

// The visible screen once every pending flip and change has been presented.
ddraw::XrgbImage VisibleScreen();
// Writes the visible screen as an 8-bit RGB PNG file; false when it cannot be written. The
// file is written aside and renamed into place whole: a reader never sees half a file, and a
// link in the file's place is replaced, never written through.
bool SaveSnapshotPng(const std::string& path);
bool SavePng(const ddraw::XrgbImage& image, const std::string& path);
// The same into the folder open as `folder`.
bool SavePngIn(const ddraw::XrgbImage& image, int folder, const std::string& name);

}  // namespace platform::virtual_desktop
