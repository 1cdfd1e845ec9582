// What the presenter spends on one full 1920 x 1080 frame, next to a plain memcpy of the same
// frame, in one run: the screen composed from a desktop that shows the key colour everywhere
// but a column of icons with their labels and a keyed full-screen overlay (32-bit or YUY2), then
// handed to the virtual screen, the way the presenter does it (FrameComposer: straight into the
// screen's own memory). The desktop does not change between frames (as during a transition), so
// the key runs the compositor keeps are warm; the "desktop changed" variant finds them again
// every frame. Cache state: warm; every iteration reads and writes the same buffers (8 MB each
// for 32-bit pixels), as the presenter does frame after frame.
//
// `via_present:1` hands the frame over the way backends without memory of their own take it:
// composed into the composer's frame, then copied by Present (how every frame went before the
// presenter composed into the screen's memory). `copies:1` adds, on top of that, the two row
// copies (primary and overlay) that an even earlier presenter made under its lock before
// composing, for comparison with older builds.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/ddraw/frame_composer.h"
#include "platform/virtual/virtual_screen.h"
#include "bench_platform.h"

namespace {

using platform::ddraw::FrameComposer;
using platform::ddraw::OverlayPlacement;
using platform::ddraw::SurfaceFormat;
using platform::ddraw::SurfaceView;
using platform::ddraw::XrgbImage;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::uint32_t kKeyPixel = 0x002418;

void BM_MemcpyFrame(benchmark::State& state) {
  std::vector<std::uint8_t> from(std::size_t{kWidth} * kHeight * 4, 1), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(from.size()));
}

// The desktop as the shell paints it: the key colour, and 10 icons of 48 x 48 with labels of
// 72 x 14 in a column at the left.
std::vector<std::uint8_t> DesktopWithIcons() {
  std::vector<std::uint8_t> primary(std::size_t{kWidth} * kHeight * 4);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int cell = y % 100;
      const bool icon = y < 1000 && ((cell >= 10 && cell < 58 && x >= 24 && x < 72) ||
                                     (cell >= 62 && cell < 76 && x >= 12 && x < 84 && (x + y) % 3 != 0));
      const std::uint32_t pixel = icon ? 0x00FFFFFFu - static_cast<std::uint32_t>(x) : kKeyPixel;
      std::memcpy(&primary[(static_cast<std::size_t>(y) * kWidth + x) * 4], &pixel, 4);
    }
  }
  return primary;
}

// A picture in the overlay: a gradient, in the overlay's own format.
std::vector<std::uint8_t> OverlayPicture(SurfaceFormat format, long pitch) {
  std::vector<std::uint8_t> overlay(static_cast<std::size_t>(pitch) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = &overlay[static_cast<std::size_t>(y) * pitch];
    for (int x = 0; x < kWidth; ++x) {
      if (format == SurfaceFormat::Yuy2) {
        row[x * 2] = static_cast<std::uint8_t>(16 + (x + y) % 220);
        row[x * 2 + 1] = static_cast<std::uint8_t>(x & 1 ? 100 + y % 50 : 90 + x % 60);
      } else {
        const std::uint32_t pixel = static_cast<std::uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x + y) & 0xFF));
        std::memcpy(row + x * 4, &pixel, 4);
      }
    }
  }
  return overlay;
}

// A backend that takes frames only by Present (the virtual screen behind it).
class PresentOnly final : public platform::ddraw::PresentBackend {
 public:
  explicit PresentOnly(platform::virtual_desktop::VirtualScreen& screen) : screen_(screen) {}
  void Present(const std::vector<RECT>& region, const XrgbImage& frame) override { screen_.Present(region, frame); }

 private:
  platform::virtual_desktop::VirtualScreen& screen_;
};

// args: overlay format (0 32-bit, 1 YUY2), desktop changed every frame, handed over by Present,
// earlier row copies.
void BM_ComposeAndPresentFrame(benchmark::State& state) {
  const SurfaceFormat format = state.range(0) ? SurfaceFormat::Yuy2 : SurfaceFormat::Xrgb8888;
  const bool desktopChanged = state.range(1) != 0;
  const bool viaPresent = state.range(2) != 0;
  const bool copies = state.range(3) != 0;
  const long primaryPitch = kWidth * 4;
  const long overlayPitch = kWidth * (format == SurfaceFormat::Yuy2 ? 2 : 4);
  const std::vector<std::uint8_t> primary = DesktopWithIcons();
  const std::vector<std::uint8_t> overlay = OverlayPicture(format, overlayPitch);
  std::vector<std::uint8_t> primaryRows, overlayRows;
  if (copies) {
    primaryRows.resize(primary.size());
    overlayRows.resize(overlay.size());
  }
  SurfaceView primaryView{copies ? primaryRows.data() : primary.data(), kWidth, kHeight, primaryPitch,
                          SurfaceFormat::Xrgb8888};
  OverlayPlacement placement;
  placement.surface = SurfaceView{copies ? overlayRows.data() : overlay.data(), kWidth, kHeight, overlayPitch, format};
  placement.source = placement.dest = RECT{0, 0, kWidth, kHeight};
  placement.keyed = true;
  placement.keyLow = placement.keyHigh = kKeyPixel;
  FrameComposer composer;
  const std::vector<RECT> region{RECT{0, 0, kWidth, kHeight}};
  platform::virtual_desktop::VirtualScreen screen;
  PresentOnly presentOnly(screen);
  platform::ddraw::PresentBackend& backend =
      viaPresent ? static_cast<platform::ddraw::PresentBackend&>(presentOnly) : screen;
  // The first frame makes the screen's memory (and the composer's frame), as the first
  // presentation after a mode change does.
  composer.Hand(&backend, composer.Compose(&backend, primaryView, &placement, region));
  for (auto _ : state) {
    if (copies) {
      std::memcpy(primaryRows.data(), primary.data(), primary.size());
      std::memcpy(overlayRows.data(), overlay.data(), overlay.size());
    }
    if (desktopChanged) composer.PrimaryRowsChanged(0, kHeight);
    composer.Hand(&backend, composer.Compose(&backend, primaryView, &placement, region));
  }
  benchmark::DoNotOptimize(screen.Stats().presentations);
}

}  // namespace

BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeAndPresentFrame)
    ->ArgNames({"yuy2", "desktop_changed", "via_present", "copies"})
    ->Args({0, 0, 0, 0})
    ->Args({1, 0, 0, 0})
    ->Args({0, 1, 0, 0})
    ->Args({1, 1, 0, 0})
    ->Args({0, 0, 1, 0})
    ->Args({1, 0, 1, 0})
    ->Args({0, 0, 1, 1})
    ->Args({1, 0, 1, 1})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return bench::RunOnPlatform(argc, argv); }
