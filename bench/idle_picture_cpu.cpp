// CPU time of the process while a picture just stands on the virtual desktop: a 1920 x 1080 x 32
// display with the overlay shown and keyed, the built-in picture placed in the middle of the
// screen the way the show places a fitting picture, then nothing for the given number of
// seconds of real time (default 60). Prints the CPU time spent in that window as a share of
// one core, and how many frames the presenter sent meanwhile (0 expected).
//
//   idle_picture_cpu [seconds]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "display/direct_draw.h"
#include "display/display_device.h"
#include "display/overlay_surface.h"
#include "display/picture_surface.h"
#include "display/put_picture.h"
#include "display/surface_set.h"
#include "platform/ddraw/present_backend.h"
#include "platform/imaging/cximage.h"
#include "platform/user/system_params.h"
#include "platform/virtual/virtual_screen.h"
#include "res/builtin_pictures.h"
#include "platform/process/platform_process.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr COLORREF kShowKeyColour = RGB(0, 36, 24);

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Shows the built-in picture centred on the screen, as a redraw of a fitting picture does.
bool ShowPicture(CDisplayDevice& device, SurfaceSet& set) {
  CxImage image;
  const auto bytes = res::FindBuiltinPicture(res::kEmptyFolderPictureA);
  if (bytes.empty() || !image.Decode(bytes.data(), bytes.size())) return false;
  const int width = static_cast<int>(image.GetWidth()), height = static_cast<int>(image.GetHeight());
  CPictureSurface picture(set.overlay->FormatIndex(), set.directDraw->Interface(), width, height,
                          DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY,
                          DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT);
  if (picture.Failed() || !PutPicture(picture, image, device.UserColour())) return false;
  if (!set.screenBuffer->Fill(device.UserColour())) return false;
  const LONG x = (kWidth - width) / 2, y = (kHeight - height) / 2;
  return set.screenBuffer->BltFast(x, y, &picture, 0, 0, width, height, DDBLTFAST_WAIT) &&
         set.overlay->BltFast(0, 0, set.screenBuffer, 0, 0, kWidth, kHeight, DDBLTFAST_WAIT);
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("VELLORA_DESKTOP", "virtual", 1);
  platform::process::PlatformProcess platform;
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  platform::desktop::SetDisplayMode(platform::desktop::DisplayMode{kWidth, kHeight, 32, 60});
  SurfaceSet set;
  CDisplayDevice device(&set, kShowKeyColour);
  if (!device.Prepare(false) || !device.ShowOverlay() || !device.ApplyKeyColour() || !ShowPicture(device, set)) {
    std::fprintf(stderr, "the display could not be prepared\n");
    return 1;
  }
  platform::ddraw::WaitForPresentation();
  auto screen = platform::virtual_desktop::TheVirtualScreen();
  screen->ResetStats();

  const double cpuBefore = ProcessCpuSeconds();
  const auto wallBefore = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double cpu = ProcessCpuSeconds() - cpuBefore;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();

  std::printf("idle for %.1f s of real time: %.1f ms of CPU, %.4f %% of one core, %llu frames sent\n", wall,
              cpu * 1000, 100 * cpu / wall, static_cast<unsigned long long>(screen->Stats().presentations));
  return 0;
}
