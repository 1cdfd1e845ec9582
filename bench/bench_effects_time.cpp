// Processor time per second of the effects on a 3840 x 2160 x 32 screen: at the design's pace
// and with a transition time of 2 s, in the same run, on the same pictures.
//
// Real time (no time scale): pauses and refreshes last what they last on a desktop. Each effect
// runs at the design's pace for a window of at most 3 s (longer effects are stopped there, as a
// stop request would; the rate is what counts) and then in full under a transition time of 2 s.
// The processor time is the whole process's (CLOCK_PROCESS_CPUTIME_ID): the effect's thread and
// the display emulation's presenter thread, which composes each shown frame as a desktop's
// compositor or X server would. Each figure is the median of three runs; the pictures are in
// memory (the old one on the overlay, the new one in the screen buffer) before the clock starts.
//
// Usage: bench_effects_time [name-filter]
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_effect_screen.h"
#include "platform/kernel/kernel.h"

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr DWORD kTwoSeconds = 20;  // tenths
constexpr auto kDesignWindow = std::chrono::milliseconds(3000);
constexpr auto kPacedLimit = std::chrono::milliseconds(30000);
constexpr int kRuns = 3;

using Effect = bool (CWallpaper::*)();

struct EffectRow {
  const char* family;
  const char* name;
  Effect effect;
};

const EffectRow kEffects[] = {
    {"slides", "SlidingFromLeft", &CWallpaper::SlidingFromLeft},
    {"slides", "PullUp", &CWallpaper::PullUp},
    {"slides", "OpenScreen", &CWallpaper::OpenScreen},
    {"lines", "VerticalLine", &CWallpaper::VerticalLine},
    {"lines", "Squares", &CWallpaper::Squares},
    {"lines", "Helix", &CWallpaper::Helix},
    {"lines", "DiagonalTopLeft", &CWallpaper::DiagonalTopLeft},
    {"shutters", "VerticalShutter", &CWallpaper::VerticalShutter},
    {"shutters", "HorizontalIntercross", &CWallpaper::HorizontalIntercross},
    {"shapes", "ClockPointer", &CWallpaper::ClockPointer},
    {"shapes", "CycleZoomOut", &CWallpaper::CycleZoomOut},
    {"shapes", "CrossIn", &CWallpaper::CrossIn},
    {"shapes", "ZoomIn", &CWallpaper::ZoomIn},
    {"fades", "FadeIn", &CWallpaper::FadeIn},
    {"fades", "LeftFog", &CWallpaper::LeftFog},
};

double ProcessCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double WallMs() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}


struct Measure {
  double cpuMs = 0;
  double wallMs = 0;
  bool stopped = false;  // cut short at the window's end
  double CpuPerSecond() const { return wallMs > 0 ? cpuMs * 1000.0 / wallMs : 0; }
};

// Runs the effect, asking it to stop after `window`.
Measure RunOnce(const EffectRow& row, DWORD transitionTime, std::chrono::milliseconds window) {
  bench::EffectScreen screen(kWidth, kHeight, bench::kXrgbFormat, transitionTime);
  if (!screen.Ok()) return {};
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    std::unique_lock hold(lock);
    if (!done.wait_for(hold, window, [&] { return finished; })) {
      stopped = true;
      screen.Wallpaper().transitionState.store(kTransitionStopRequested);
    }
  });
  const double cpuStart = ProcessCpuMs();
  const double wallStart = WallMs();
  (screen.Wallpaper().*row.effect)();
  const double wallMs = WallMs() - wallStart;
  const double cpuMs = ProcessCpuMs() - cpuStart;
  {
    std::lock_guard hold(lock);
    finished = true;
  }
  done.notify_all();
  stopper.join();
  return Measure{cpuMs, wallMs, stopped.load()};
}

Measure Median(const EffectRow& row, DWORD transitionTime, std::chrono::milliseconds window) {
  std::vector<Measure> runs;
  for (int i = 0; i < kRuns; ++i) runs.push_back(RunOnce(row, transitionTime, window));
  std::sort(runs.begin(), runs.end(),
            [](const Measure& a, const Measure& b) { return a.CpuPerSecond() < b.CpuPerSecond(); });
  return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string filter = argc > 1 ? argv[1] : "";
  SetTimeScale(1.0);
  std::printf("%dx%d, medians of %d runs; cpu = process time (effect + presenter) per second of wall time\n\n",
              kWidth, kHeight, kRuns);
  std::printf("%-9s %-21s | %-26s | %-26s | %s\n", "family", "effect", "design's pace", "transition time 2 s",
              "ratio");
  std::printf("%-9s %-21s | %8s %8s %8s | %8s %8s %8s |\n", "", "", "cpu ms/s", "wall ms", "", "cpu ms/s", "wall ms",
              "");
  for (const EffectRow& row : kEffects) {
    if (!filter.empty() && std::string(row.name).find(filter) == std::string::npos &&
        std::string(row.family) != filter) {
      continue;
    }
    const Measure design = Median(row, 0, kDesignWindow);
    const Measure paced = Median(row, kTwoSeconds, kPacedLimit);
    std::printf("%-9s %-21s | %8.0f %8.0f %8s | %8.0f %8.0f %8s | %5.2f\n", row.family, row.name,
                design.CpuPerSecond(), design.wallMs, design.stopped ? "(cut)" : "", paced.CpuPerSecond(),
                paced.wallMs, paced.stopped ? "(cut)" : "",
                design.CpuPerSecond() > 0 ? paced.CpuPerSecond() / design.CpuPerSecond() : 0.0);
    std::fflush(stdout);
  }
  return 0;
}
