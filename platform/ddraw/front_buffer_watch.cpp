#include "platform/ddraw/front_buffer_watch.h"

#include <cstring>

#include "platform/ddraw/rect_math.h"

// The watched memory is written by the thread that holds it while this thread reads it: a race
// by design (the hardware's), so the thread sanitizer is told to ignore these reads. Whatever a
// read sees is shown for one frame and compared again at the next.
#if defined(__SANITIZE_THREAD__)
#define VELLORA_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELLORA_TSAN 1
#endif
#endif
#ifdef VELLORA_TSAN
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
#endif

namespace platform::ddraw {
namespace {

class ScanoutReads {
 public:
#ifdef VELLORA_TSAN
  ScanoutReads() { AnnotateIgnoreReadsBegin(__FILE__, __LINE__); }
  ~ScanoutReads() { AnnotateIgnoreReadsEnd(__FILE__, __LINE__); }
#else
  ScanoutReads() = default;
#endif
  ScanoutReads(const ScanoutReads&) = delete;
  ScanoutReads& operator=(const ScanoutReads&) = delete;
};

// The first and one past the last byte where two rows differ; first == end when they match.
struct ByteSpan {
  long first = 0;
  long end = 0;
};

ByteSpan DifferingBytes(const std::uint8_t* live, const std::uint8_t* copy, long length) {
  constexpr long kWord = 8;
  long first = 0;
  while (first + kWord <= length && std::memcmp(live + first, copy + first, kWord) == 0) first += kWord;
  while (first < length && live[first] == copy[first]) ++first;
  if (first == length) return ByteSpan{length, length};
  long end = length;
  while (end - kWord >= first && std::memcmp(live + end - kWord, copy + end - kWord, kWord) == 0) end -= kWord;
  while (end > first && live[end - 1] == copy[end - 1]) --end;
  return ByteSpan{first, end};
}

// Bytes as whole pixels (YUV: whole pairs of pixels, four bytes each).
RECT PixelColumns(const ByteSpan& bytes, SurfaceFormat format, int width, int row) {
  const long unitBytes = IsYuv(format) ? 4 : BytesPerPixel(format);
  const long unitPixels = IsYuv(format) ? 2 : 1;
  const long left = bytes.first / unitBytes * unitPixels;
  const long right = (bytes.end + unitBytes - 1) / unitBytes * unitPixels;
  return RECT{static_cast<LONG>(left), row, static_cast<LONG>(std::min<long>(right, width)), row + 1};
}

}  // namespace

void FrontBufferWatch::Start(const SurfaceView& front) {
  const std::size_t bytes = static_cast<std::size_t>(front.pitch) * static_cast<std::size_t>(front.height);
  if (copy_.size() != bytes && !copy_.Allocate(bytes)) {
    live_ = SurfaceView{};  // no memory for the copy: the buffer is shown as it stands
    return;
  }
  live_ = front;
  [[maybe_unused]] const ScanoutReads scanout;
  std::memcpy(copy_.data(), front.bits, bytes);
}

void FrontBufferWatch::CollectChanges(const RECT& area, const ChangedArea& changed) {
  if (!live_.bits) return;
  const long rowBytes = IsYuv(live_.format) ? ((live_.width + 1) / 2) * 4L
                                            : static_cast<long>(live_.width) * BytesPerPixel(live_.format);
  RECT pending{};  // rows with the same columns grow one rectangle
  auto flush = [&] {
    if (!IsEmptyRect(pending)) changed(pending);
    pending = RECT{};
  };
  [[maybe_unused]] const ScanoutReads scanout;
  for (int y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, live_.height); ++y) {
    const std::uint8_t* live = live_.bits + static_cast<long>(y) * live_.pitch;
    std::uint8_t* copy = copy_.data() + static_cast<long>(y) * live_.pitch;
    const ByteSpan differing = DifferingBytes(live, copy, rowBytes);
    if (differing.first == differing.end) {
      flush();
      continue;
    }
    std::memcpy(copy + differing.first, live + differing.first, static_cast<std::size_t>(differing.end - differing.first));
    const RECT columns = PixelColumns(differing, live_.format, live_.width, y);
    if (!IsEmptyRect(pending) && pending.left == columns.left && pending.right == columns.right &&
        pending.bottom == y) {
      pending.bottom = y + 1;
    } else {
      flush();
      pending = columns;
    }
  }
  flush();
}

}  // namespace platform::ddraw
