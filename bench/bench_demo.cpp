// Drawing cost of the 36 effects of the transition preview on its 200 x 150 buffers (32-bit
// display).
//
// Each effect runs once with its pauses taken out (the platform clock runs a billion times
// faster, so every Sleep ends at once). The drawing time is the CPU time of the thread that runs
// the effect; the designed time is the frames made visible times the effect's frame sleep; the
// share is the part of the effect's duration (drawing plus designed sleeps) that drawing takes.
//
// Usage: bench_demo
#include <time.h>

#include <atomic>
#include <cstdio>
#include <memory>

#include "options/demo_transition.h"
#include "platform/ddraw/driver_profile.h"
#include "platform/kernel/kernel.h"
#include "platform/user/system_params.h"
#include "platform/user/user.h"
#include "platform/process/platform_process.h"

namespace {

constexpr double kNoPauses = 1e-9;

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Row {
  const char* name;
  double sleepMs;  // per frame (Squares: 1 ms per 9 blocks)
};

const Row kRows[36] = {
    {"Sliding from Left", 2},
    {"Sliding from Right", 2},
    {"Sliding from Top", 2},
    {"Sliding from Bottom", 2},
    {"Fade-in", 13},
    {"Clock Pointer", 2},
    {"Cycle Zoom In", 5},
    {"Cycle Zoom Out", 5},
    {"Cross In", 3},
    {"Cross Out", 3},
    {"Cross Show", 13},
    {"Zoom In", 10},
    {"Close Screen", 10},
    {"Open Screen", 10},
    {"Vertical Line", 5.0 / 3},
    {"Horazontal Line", 5.0 / 3},
    {"Diagonal Bottom Right", 2},
    {"Diagonal Top Right", 2},
    {"Diagonal Bottom Left", 2},
    {"Diagonal Top Left", 2},
    {"Pull Left", 10},
    {"Pull Right", 5},
    {"Pull Up", 5},
    {"Pull Down", 5},
    {"Squares", 1.0 / 9},
    {"Helix", 10},
    {"Move Left", 10},
    {"Move Right", 10},
    {"Move Up", 10},
    {"Move Down", 10},
    {"Vertical Shutter", 20},
    {"Horizontal Shutter", 20},
    {"Vertical Intercross", 5},
    {"Horizontal Intercross", 5},
    {"Left Fog", 20},
    {"Right Fog", 20},
};

}  // namespace

int main() {
  platform::process::PlatformProcess platform;
  SetTimeScale(kNoPauses);
  platform::desktop::SetDisplayMode(platform::desktop::DisplayMode{1024, 768, 32, 60});
  platform::ddraw::ResetDisplayEmulation();
  HWND window =
      CreateWindowEx(0, WC_DIALOG, "demo", WS_POPUP, 0, 0, kDemoWidth, kDemoHeight, nullptr, nullptr, nullptr, nullptr);
  auto device = std::make_shared<CDirectDraw>(window);
  constexpr DWORD kFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  auto shown = std::make_shared<CNativeSurface>(device->Interface(), kDemoWidth, kDemoHeight, kDemoBufferCaps, kFlags);
  auto next = std::make_shared<CNativeSurface>(device->Interface(), kDemoWidth, kDemoHeight, kDemoBufferCaps, kFlags);
  shown->Fill(0x00203040);
  next->Fill(0x00C0A080);
  CDemoTransition runner(next, shown, window, device, kDemoWidth, kDemoHeight, RECT{0, 0, kDemoWidth, kDemoHeight},
                         kDemoStep, DEMO_RUNNING);
  std::atomic<int> frames{0};
  runner.SetFrameHook([&frames](DemoFrame frame) {
    if (frame == DemoFrame::Step) ++frames;
  });

  std::printf("%-24s %7s %11s %12s %7s\n", "effect", "frames", "drawing ms", "designed ms", "share");
  for (int index = 0; index < 36; ++index) {
    shown->Fill(0x00203040);
    frames = 0;
    const double start = ThreadCpuMs();
    runner.RunEffect(index);
    const double drawing = ThreadCpuMs() - start;
    const double designed = frames.load() * kRows[index].sleepMs;
    std::printf("%-24s %7d %11.2f %12.0f %6.1f%%\n", kRows[index].name, frames.load(), drawing, designed,
                100.0 * drawing / (drawing + designed));
  }
  DestroyWindow(window);
  return 0;
}
