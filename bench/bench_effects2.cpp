// Drawing cost of the clock, ring, cross, zoom, fade and fog effects on a 1920 x 1080 x 32 screen.
//
// Each effect runs once with its pauses taken out (the platform clock runs a billion times
// faster, so every Sleep ends at once). The drawing time is the CPU time of the thread that runs
// the effect, which leaves out waiting for the emulated display to take a flip. The share is the
// part of the effect's duration (drawing plus designed pauses) that drawing takes.
//
// The fade and fog frames are also timed one by one (the unpacking before the first frame left
// out) and put beside a memcpy of one frame and one frame of the `xfade`
// fade of the ffmpeg program at the same size, single-threaded, measured in the same run: the
// CPU time of a run that cross-fades N frames minus that of the same run without the fade,
// divided by N.
//
// Usage: bench_effects2 [name-filter]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_effect_screen.h"
#include "settings/settings.h"
#include "display/display_device.h"
#include "display/overlay_surface.h"
#include "display/picture_surface.h"
#include "engine/wallpaper.h"
#include "platform/ddraw/driver_profile.h"
#include "platform/kernel/kernel.h"
#include "platform/user/system_params.h"
#include "platform/virtual/virtual_desktop.h"
#include "transitions/effects_fades.h"
#include "platform/process/platform_process.h"

extern char** environ;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kXrgb = 1;
constexpr double kNoPauses = 1e-9;

using Effect = bool (CWallpaper::*)();
using transitions::fades::PixelEffect;

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double WallMs() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// ---- The effects and their designed pacing ------------------------------------------------------

struct EffectRow {
  const char* name;
  Effect effect;
  long frames;
  double pauseMs;  // designed pause of one frame
};

constexpr long W = kWidth;
constexpr long H = kHeight;
constexpr long kRingRadius = 1101;  // trunc(sqrt(1920^2 + 1080^2) / 2)
constexpr long kRings = kRingRadius / 6 + 1;
constexpr long kFogFrames = (W + 256 + 29) / 30;

const EffectRow kEffects[] = {
    {"FadeIn", &CWallpaper::FadeIn, 85, 1},
    {"ClockPointer", &CWallpaper::ClockPointer, 361, 0},
    {"CycleZoomIn", &CWallpaper::CycleZoomIn, kRings, 10},
    {"CycleZoomOut", &CWallpaper::CycleZoomOut, kRings, 0},
    {"CrossIn", &CWallpaper::CrossIn, 200, 3},
    {"CrossStripes", &CWallpaper::CrossStripes, 201, 3},
    {"CrossCorners", &CWallpaper::CrossCorners, 200, 3},
    {"ZoomIn", &CWallpaper::ZoomIn, (W / 2 - 1 + 3) / 4, 1},
    {"LeftFog", &CWallpaper::LeftFog, kFogFrames, 0},
    {"RightFog", &CWallpaper::RightFog, kFogFrames, 0},
};

// ---- References ---------------------------------------------------------------------------------

// One 1920 x 1080 x 4 frame copied with memcpy: between the same two buffers (from cache, as far
// as it holds them) and through a ring of buffers larger than any cache. Medians of the copies.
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
  std::vector<double> cached, uncached;
  for (int i = 0; i < 3; ++i) std::memcpy(target.data(), ring[0].data(), kFrameBytes);
  for (int i = 0; i < kRepeats; ++i) {
    const double start = WallMs();
    std::memcpy(target.data(), ring[0].data(), kFrameBytes);
    cached.push_back(WallMs() - start);
  }
  for (int i = 0; i < kRepeats; ++i) {
    const double start = WallMs();
    std::memcpy(ring[(i + 1) % kRing].data(), ring[i % kRing].data(), kFrameBytes);
    uncached.push_back(WallMs() - start);
  }
  return {Median(cached), Median(uncached)};
}

// Runs a program with an argument vector and answers what it wrote to its error output.
std::optional<std::string> RunForErrorOutput(const std::vector<std::string>& args) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  std::string output;
  if (spawned == 0) {
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0) output.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeEnds[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

// The user CPU seconds that ffmpeg's -benchmark reports for a graph over two 1920 x 1080 planar
// RGB inputs of `frames` frames.
std::optional<double> FfmpegUserSeconds(const std::string& graph, int frames) {
  const std::string seconds = std::to_string(frames / 25);
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  const auto source = [&](const char* colour) {
    return std::string("color=c=") + colour + ":s=" + size + ":r=25:d=" + seconds + ",format=gbrp";
  };
  const std::optional<std::string> output =
      RunForErrorOutput({"ffmpeg", "-hide_banner", "-nostats", "-benchmark", "-threads", "1", "-filter_threads", "1",
                         "-filter_complex_threads", "1", "-f", "lavfi", "-i", source("red"), "-f", "lavfi", "-i",
                         source("blue"), "-filter_complex", graph, "-f", "null", "-"});
  if (!output) return std::nullopt;
  const std::size_t at = output->find("utime=");
  if (at == std::string::npos) return std::nullopt;
  return std::strtod(output->c_str() + at + 6, nullptr);
}

// One frame of xfade's fade: the median over three pairs of runs of the difference between
// cross-fading every frame and passing the first input through.
std::optional<double> MeasureXfadeFrameMs() {
  constexpr int kFrames = 200;
  const std::string fade = "[0][1]xfade=transition=fade:duration=" + std::to_string(kFrames / 25) + ":offset=0";
  const std::string passThrough = "[1]nullsink;[0]null";
  std::vector<double> perFrame;
  for (int i = 0; i < 3; ++i) {
    const std::optional<double> faded = FfmpegUserSeconds(fade, kFrames);
    const std::optional<double> passed = FfmpegUserSeconds(passThrough, kFrames);
    if (!faded || !passed) return std::nullopt;
    perFrame.push_back((*faded - *passed) * 1e3 / kFrames);
  }
  return Median(perFrame);
}

// ---- Measurements of the effects ----------------------------------------------------------------

struct EffectCost {
  bool result;
  double cpuMs;
};

EffectCost RunEffect(const EffectRow& row) {
  bench::EffectScreen screen(kWidth, kHeight, kXrgb);
  if (!screen.Ok()) return {false, 0.0};
  const double start = ThreadCpuMs();
  const bool result = (screen.Wallpaper().*row.effect)();
  return {result, ThreadCpuMs() - start};
}

// The frames of a pixel effect timed one by one, three times over; each frame's time is the
// least of its three.
std::vector<double> TimePixelFrames(PixelEffect effect, int formatIndex) {
  constexpr int kRuns = 3;
  std::vector<double> best;
  for (int run = 0; run < kRuns; ++run) {
    bench::EffectScreen screen(kWidth, kHeight, formatIndex);
    if (!screen.Ok()) return {};
    std::vector<double> ends;
    transitions::fades::RunPixelEffect(screen.Wallpaper(), effect, [&ends](int) {
      ends.push_back(ThreadCpuMs());
      return false;
    });
    for (std::size_t i = 1; i < ends.size(); ++i) {
      const double frame = ends[i] - ends[i - 1];
      if (best.size() < i) {
        best.push_back(frame);
      } else {
        best[i - 1] = std::min(best[i - 1], frame);
      }
    }
  }
  return best;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) {
  platform::process::PlatformProcess platform;
  const std::string filter = argc > 1 ? argv[1] : "";
  const MemcpyReference memcpyRef = MeasureMemcpy();
  const std::optional<double> xfadeMs = MeasureXfadeFrameMs();
  std::printf("memcpy of one 1920x1080x4 frame: %.3f ms from cache, %.3f ms from memory\n", memcpyRef.fromCacheMs,
              memcpyRef.fromMemoryMs);
  if (xfadeMs) {
    std::printf("ffmpeg xfade fade of one 1920x1080 frame, single-threaded: %.3f ms\n\n", *xfadeMs);
  } else {
    std::printf("ffmpeg xfade: not measured (ffmpeg missing or failed)\n\n");
  }

  SetTimeScale(kNoPauses);
  std::printf("%-13s %6s %7s %12s %10s %10s %7s\n", "effect", "result", "frames", "drawing ms", "per frame", "pauses",
              "share");
  std::printf("%-13s %6s %7s %12s %10s %10s %7s\n", "", "", "", "(cpu)", "ms", "ms", "");
  for (const EffectRow& row : kEffects) {
    if (!filter.empty() && std::string(row.name).find(filter) == std::string::npos) continue;
    const EffectCost cost = RunEffect(row);
    const double pausesMs = static_cast<double>(row.frames) * row.pauseMs;
    const double share = 100.0 * cost.cpuMs / (cost.cpuMs + pausesMs);
    std::printf("%-13s %6s %7ld %12.1f %10.3f %10.0f %6.1f%%\n", row.name, cost.result ? "true" : "FALSE", row.frames,
                cost.cpuMs, cost.cpuMs / static_cast<double>(row.frames), pausesMs, share);
  }

  std::printf("\nPixel effect frames (least of three runs per frame; unpacking left out):\n");
  std::printf("%-9s %7s %7s %9s %9s %10s %10s %9s\n", "effect", "format", "frames", "median", "slowest", "median /",
              "median /", "median /");
  std::printf("%-9s %7s %7s %9s %9s %10s %10s %9s\n", "", "", "", "ms", "ms", "memcpy $", "memcpy mem", "xfade");
  const struct {
    const char* name;
    PixelEffect effect;
  } pixelEffects[] = {{"FadeIn", PixelEffect::FadeIn}, {"LeftFog", PixelEffect::LeftFog},
                      {"RightFog", PixelEffect::RightFog}};
  double fadeFrameMs = 0.0;
  double slowestFogMs = 0.0;
  for (const auto& pixel : pixelEffects) {
    if (!filter.empty() && std::string(pixel.name).find(filter) == std::string::npos) continue;
    for (int format : {kXrgb, 5, 9, 11}) {
      const std::vector<double> frames = TimePixelFrames(pixel.effect, format);
      const double median = Median(frames);
      const double slowest = frames.empty() ? 0.0 : *std::max_element(frames.begin(), frames.end());
      char versusXfade[16] = "-";
      if (xfadeMs) std::snprintf(versusXfade, sizeof(versusXfade), "%.2f", median / *xfadeMs);
      std::printf("%-9s %7d %7zu %9.3f %9.3f %10.2f %10.2f %9s\n", pixel.name, format, frames.size() + 1, median,
                  slowest, median / memcpyRef.fromCacheMs, median / memcpyRef.fromMemoryMs, versusXfade);
      if (format != kXrgb) continue;
      if (pixel.effect == PixelEffect::FadeIn) {
        fadeFrameMs = median;
      } else {
        slowestFogMs = std::max(slowestFogMs, slowest);
      }
    }
  }

  if (fadeFrameMs > 0.0) {
    std::printf("\nTargets (32-bit):\n");
    std::printf("  fade frame <= 2.5 x memcpy from memory: %.3f <= %.3f ms: %s\n", fadeFrameMs,
                2.5 * memcpyRef.fromMemoryMs, Verdict(fadeFrameMs <= 2.5 * memcpyRef.fromMemoryMs));
    std::printf("  fade frame <= 2.5 x memcpy from cache:  %.3f <= %.3f ms: %s\n", fadeFrameMs,
                2.5 * memcpyRef.fromCacheMs, Verdict(fadeFrameMs <= 2.5 * memcpyRef.fromCacheMs));
    if (xfadeMs) {
      std::printf("  fade frame <= 0.4 x xfade frame:        %.3f <= %.3f ms: %s\n", fadeFrameMs, 0.4 * *xfadeMs,
                  Verdict(fadeFrameMs <= 0.4 * *xfadeMs));
    }
    if (slowestFogMs > 0.0) {
      std::printf("  slowest fog frame cheaper than a fade frame: %.3f < %.3f ms: %s\n", slowestFogMs, fadeFrameMs,
                  Verdict(slowestFogMs < fadeFrameMs));
    }
  }
  return 0;
}
