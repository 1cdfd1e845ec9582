/*
 * Records what the emulation reports about its visible surfaces, as deep copies that tests can
 * read later. StartRecording registers a single recorder as the emulation's frame observer; each
 * flip or visible write then passes through Keep, which numbers it and either stores a copy or
 * counts it as dropped. Stopping only unregisters the observer, so the recorded frames stay
 * readable until the next start. Two locks are in use: one guards the recorder's data, the other
 * keeps the recording flag in step with the registration.
 */
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/ddraw/pixel_conversion.h"
#include "platform/virtual/frame_recording.h"

namespace platform::virtual_desktop {
namespace {

SurfaceImage CopyOf(const ddraw::SurfaceView& view) {
  SurfaceImage image;
  image.format = view.format;
  image.width = view.width;
  image.height = view.height;
  image.pitch = view.pitch;
  image.bytes.resize(static_cast<std::size_t>(view.pitch) * view.height);
  // An empty surface skips the copy, since memcpy must not be given null pointers even for zero
  // bytes.
  if (!image.bytes.empty()) std::memcpy(image.bytes.data(), view.bits, image.bytes.size());
  return image;
}

// Hears the emulation (with its lock held) and keeps copies.
class FrameRecorder final : public ddraw::FrameObserver {
 public:
  static FrameRecorder& Get() {
    static FrameRecorder recorder;
    return recorder;
  }
  // Unregisters the recorder so that the emulation, which outlives it, keeps no pointer to a
  // destroyed observer.
  ~FrameRecorder() override { ddraw::SetFrameObserver(nullptr); }

  void Start(RecordingLimits limits) {
    {
      // The lock is released before the observer is registered. Callbacks take lock_ while the
      // emulation holds its own lock, so calling into the emulation with lock_ held could reverse
      // that order and deadlock.
      std::lock_guard guard(lock_);
      frames_.clear();
      bytes_ = 0;
      dropped_ = 0;
      sequence_ = 0;
      limits_ = limits;
    }
    ddraw::SetFrameObserver(this);
  }
  void Stop() { ddraw::SetFrameObserver(nullptr); }

  void OnFlip(const ddraw::SurfaceView& newFront) override {
    Keep(FrameKind::Flip, RECT{0, 0, newFront.width, newFront.height}, newFront);
  }
  void OnVisibleWrite(ddraw::VisibleSurface surface, const RECT& area, const ddraw::SurfaceView& after) override {
    Keep(surface == ddraw::VisibleSurface::Overlay ? FrameKind::OverlayWrite : FrameKind::PrimaryWrite, area, after);
  }

  // Returns a full copy, pixel bytes included, so the caller can examine it while recording goes
  // on.
  std::vector<RecordedFrame> Frames() {
    std::lock_guard guard(lock_);
    return frames_;
  }
  std::size_t Dropped() {
    std::lock_guard guard(lock_);
    return dropped_;
  }

 private:
  // Reaching the emulation here builds it before the recorder, so it outlives the recorder.
  FrameRecorder() { ddraw::SetFrameObserver(nullptr); }

  // The sequence number advances for dropped frames too, so a gap shows where one is missing. With
  // maxFrames at 2, a third report takes number 3, is dropped and leaves two frames stored.
  void Keep(FrameKind kind, const RECT& area, const ddraw::SurfaceView& view) {
    const std::size_t size = static_cast<std::size_t>(view.pitch) * view.height;
    std::lock_guard guard(lock_);
    ++sequence_;
    // A frame that fills maxBytes exactly is still kept. One too large for the remaining bytes is
    // dropped, yet a smaller one after it may fit.
    if (frames_.size() >= limits_.maxFrames || bytes_ + size > limits_.maxBytes) {
      ++dropped_;
      return;
    }
    bytes_ += size;
    frames_.push_back(RecordedFrame{sequence_, kind, area, CopyOf(view)});
  }

  std::mutex lock_;
  std::vector<RecordedFrame> frames_;
  RecordingLimits limits_;
  std::size_t bytes_ = 0;
  std::size_t dropped_ = 0;
  std::uint64_t sequence_ = 0;
};

std::mutex g_stateLock;
bool g_recording = false;

}  // namespace

// x and y must lie inside the image; nothing is checked here. In YUV formats two neighbours share
// four bytes: x = 4 and x = 5 both read from byte 8 of the row and return the same value.
DWORD SurfaceImage::Pixel(int x, int y) const {
  const std::uint8_t* row = bytes.data() + static_cast<std::size_t>(y) * pitch;
  if (ddraw::IsYuv(format)) {
    DWORD pair;
    std::memcpy(&pair, row + (x / 2) * 4, 4);
    return pair;
  }
  return ddraw::ReadPixelValue(row, format, x);
}

std::uint32_t SurfaceImage::Colour(int x, int y) const {
  std::uint32_t colour = 0;
  ddraw::RowToXrgb(bytes.data() + static_cast<std::size_t>(y) * pitch, format, x, 1, &colour);
  return colour;
}

void StartRecording(RecordingLimits limits) {
  std::lock_guard guard(g_stateLock);
  FrameRecorder::Get().Start(limits);
  g_recording = true;
}

void StopRecording() {
  std::lock_guard guard(g_stateLock);
  FrameRecorder::Get().Stop();
  g_recording = false;
}

bool IsRecording() {
  std::lock_guard guard(g_stateLock);
  return g_recording;
}

std::vector<RecordedFrame> RecordedFrames() { return FrameRecorder::Get().Frames(); }

// Filters a copy, so the frames keep their original sequence numbers and can still be ordered
// against those of other kinds.
std::vector<RecordedFrame> RecordedFrames(FrameKind kind) {
  std::vector<RecordedFrame> frames = FrameRecorder::Get().Frames();
  std::erase_if(frames, [kind](const RecordedFrame& frame) { return frame.kind != kind; });
  return frames;
}

std::size_t DroppedFrames() { return FrameRecorder::Get().Dropped(); }

ddraw::XrgbImage VisibleScreen() { return ddraw::CaptureVisibleScreen(); }

}  // namespace platform::virtual_desktop
