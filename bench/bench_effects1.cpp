// Drawing cost of the slide, line and shutter effects on a 1920 x 1080 x 32 screen.
//
// Each effect runs once with its pauses taken out (the platform clock runs a billion times
// faster, so every Sleep ends at once). The drawing time is the CPU time of the thread that
// runs the effect: it leaves out waiting for the emulated display to take a flip. It is put
// beside the effect's designed pauses (frames x pause) and a plain memcpy of one frame.
//
// Effects that flip every frame with a pause of 0 or 1 ms are paced by the display instead:
// a frame cannot start before the previous flip was taken at a refresh (16.7 ms at 60 Hz).
// For them the share is given against that duration.
//
// Usage: bench_effects1 [name-filter]
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_effect_screen.h"
#include "settings/settings.h"
#include "display/display_device.h"
#include "display/overlay_surface.h"
#include "display/picture_surface.h"
#include "engine/wallpaper.h"
#include "platform/ddraw/driver_profile.h"
#include "platform/ddraw/present_backend.h"
#include "platform/kernel/kernel.h"
#include "platform/user/system_params.h"
#include "platform/virtual/virtual_desktop.h"
#include "platform/process/platform_process.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kNoPauses = 1e-9;
constexpr double kRefreshMs = 1000.0 / 60.0;
constexpr double kShortestPacingPauseMs = 2.0;

using Effect = bool (CWallpaper::*)();

// How an effect is paced: `frames` pauses of `pauseMs` each.
struct EffectRow {
  const char* name;
  Effect effect;
  long frames;
  double pauseMs;
  bool diagonal;
};

constexpr long W = kWidth;
constexpr long H = kHeight;
constexpr long kSquareCells = ((W >> 3) + 1) * ((H >> 3) + 1);

const EffectRow kEffects[] = {
    {"SlidingFromLeft", &CWallpaper::SlidingFromLeft, W, 15, false},
    {"SlidingFromRight", &CWallpaper::SlidingFromRight, W - 1, 15, false},
    {"SlidingFromTop", &CWallpaper::SlidingFromTop, H - 1, 15, false},
    {"SlidingFromBottom", &CWallpaper::SlidingFromBottom, H - 1, 15, false},
    {"CloseScreen", &CWallpaper::CloseScreen, W / 2, 0, false},
    {"OpenScreen", &CWallpaper::OpenScreen, W / 2, 10, false},
    {"VerticalLine", &CWallpaper::VerticalLine, W / 5, 3, false},
    {"HorizontalLine", &CWallpaper::HorizontalLine, H / 3, 3, false},
    {"DiagonalBottomRight", &CWallpaper::DiagonalBottomRight, (W - 1) + (H - 1), 2, true},
    {"DiagonalTopRight", &CWallpaper::DiagonalTopRight, (W - 1) + (H - 1), 2, true},
    {"DiagonalBottomLeft", &CWallpaper::DiagonalBottomLeft, W + H, 2, true},
    {"DiagonalTopLeft", &CWallpaper::DiagonalTopLeft, W + H, 2, true},
    {"PullLeft", &CWallpaper::PullLeft, W, 1, false},
    {"PullRight", &CWallpaper::PullRight, W, 1, false},
    {"PullUp", &CWallpaper::PullUp, H, 1, false},
    {"PullDown", &CWallpaper::PullDown, H, 1, false},
    {"Squares", &CWallpaper::Squares, kSquareCells / 60, 10, false},
    {"Helix", &CWallpaper::Helix, 256, 15, false},
    {"MoveLeft", &CWallpaper::MoveLeft, W, 1, false},
    {"MoveRight", &CWallpaper::MoveRight, W, 1, false},
    {"MoveUp", &CWallpaper::MoveUp, H, 1, false},
    {"MoveDown", &CWallpaper::MoveDown, H, 0, false},
    {"VerticalShutter", &CWallpaper::VerticalShutter, 39, 30, false},
    {"HorizontalShutter", &CWallpaper::HorizontalShutter, 19, 30, false},
    {"VerticalIntercross", &CWallpaper::VerticalIntercross, (H + 9) / 10, 10, false},
    {"HorizontalIntercross", &CWallpaper::HorizontalIntercross, (W + 9) / 10, 10, false},
};

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double WallMs() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

// Counts the flips and the writes to the visible overlay.
class CopyCounter final : public platform::ddraw::FrameObserver {
 public:
  void OnFlip(const platform::ddraw::SurfaceView&) override { ++flips; }
  void OnVisibleWrite(platform::ddraw::VisibleSurface surface, const RECT&,
                      const platform::ddraw::SurfaceView&) override {
    if (surface == platform::ddraw::VisibleSurface::Overlay) ++overlayWrites;
  }
  long flips = 0;
  long overlayWrites = 0;
};


// One frame of 1920 x 1080 x 4 bytes copied with memcpy: between the same two buffers (from
// cache, as far as it holds them) and through a ring of buffers larger than any cache.
struct MemcpyReference {
  double fromCacheMs;
  double fromMemoryMs;
};

MemcpyReference MeasureMemcpy() {
  constexpr std::size_t kFrameBytes = std::size_t{kWidth} * kHeight * 4;
  constexpr int kRing = 16;
  constexpr int kRepeats = 40;
  std::vector<std::vector<unsigned char>> ring(kRing, std::vector<unsigned char>(kFrameBytes, 1));
  std::vector<unsigned char> target(kFrameBytes, 0);

  for (int i = 0; i < 3; ++i) std::memcpy(target.data(), ring[0].data(), kFrameBytes);
  double start = WallMs();
  for (int i = 0; i < kRepeats; ++i) std::memcpy(target.data(), ring[0].data(), kFrameBytes);
  const double cached = (WallMs() - start) / kRepeats;

  start = WallMs();
  for (int i = 0; i < kRepeats; ++i) std::memcpy(ring[(i + 1) % kRing].data(), ring[i % kRing].data(), kFrameBytes);
  const double uncached = (WallMs() - start) / kRepeats;
  return {cached, uncached};
}

}  // namespace

int main(int argc, char** argv) {
  platform::process::PlatformProcess platform;
  const std::string filter = argc > 1 ? argv[1] : "";
  const MemcpyReference reference = MeasureMemcpy();
  std::printf("memcpy of one 1920x1080x4 frame: %.3f ms from cache, %.3f ms from memory\n\n", reference.fromCacheMs,
              reference.fromMemoryMs);

  SetTimeScale(kNoPauses);
  std::printf("%-21s %6s %6s %6s %8s %9s %9s %8s %7s  %s\n", "effect", "result", "frames", "flips", "overlay",
              "drawing", "per frame", "pauses", "share", "paced by");
  std::printf("%-21s %6s %6s %6s %8s %9s %9s %8s %7s\n", "", "", "", "", "writes", "ms (cpu)", "ms", "ms", "");
  std::vector<std::pair<const EffectRow*, double>> diagonalCosts;
  for (const EffectRow& row : kEffects) {
    if (!filter.empty() && std::string(row.name).find(filter) == std::string::npos) continue;
    bench::EffectScreen screen(kWidth, kHeight);
    if (!screen.Ok()) {
      std::printf("%-21s the screen could not be prepared\n", row.name);
      return 1;
    }
    CopyCounter counter;
    platform::ddraw::SetFrameObserver(&counter);
    const double cpuStart = ThreadCpuMs();
    const double wallStart = WallMs();
    const bool result = (screen.Wallpaper().*row.effect)();
    const double cpuMs = ThreadCpuMs() - cpuStart;
    const double wallMs = WallMs() - wallStart;
    platform::ddraw::SetFrameObserver(nullptr);

    const double designedMs = static_cast<double>(row.frames) * row.pauseMs;
    const double perFrame = cpuMs / static_cast<double>(row.frames);
    const bool pacedByRefresh = row.pauseMs < kShortestPacingPauseMs && counter.flips >= row.frames;
    char share[16] = "-";
    if (designedMs > 0) std::snprintf(share, sizeof(share), "%.1f%%", 100.0 * cpuMs / designedMs);
    char pacing[48] = "pauses";
    if (pacedByRefresh) {
      const double refreshMs = static_cast<double>(row.frames) * kRefreshMs;
      std::snprintf(pacing, sizeof(pacing), "refresh (%.0f ms, %.1f%%)", refreshMs, 100.0 * cpuMs / refreshMs);
    }
    std::printf("%-21s %6s %6ld %6ld %8ld %9.1f %9.3f %8.0f %7s  %s [wall %.0f ms]\n", row.name,
                result ? "true" : "FALSE", row.frames, counter.flips, counter.overlayWrites, cpuMs, perFrame,
                designedMs, share, pacing, wallMs);
    if (row.diagonal && counter.overlayWrites > 0) {
      diagonalCosts.emplace_back(&row, cpuMs * 1e6 / static_cast<double>(counter.overlayWrites));
    }
  }
  if (!diagonalCosts.empty()) {
    std::printf("\nDiagonal effects: one 1-pixel copy onto the overlay costs\n");
    for (const auto& [row, ns] : diagonalCosts) std::printf("  %-21s %.0f ns\n", row->name, ns);
  }
  return 0;
}
