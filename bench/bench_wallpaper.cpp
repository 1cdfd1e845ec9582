// Costs of showing a picture: loading a 1600 x 1200 picture fitted to a 1024 x 768 screen
// (decode, resample, picture surface), presenting a fitting picture without a transition
// (composition and the fill of a chain of three buffers), and one scroll frame of a large
// picture (one screen-size copy and a flip).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "settings/settings.h"
#include "display/display_device.h"
#include "display/surface_set.h"
#include "engine/wallpaper.h"
#include "platform/ddraw/driver_profile.h"
#include "platform/kernel/kernel.h"
#include "platform/user/system_params.h"
#include "tests/support/bmp_file.h"
#include "transitions/scroll_frames.h"
#include "bench_platform.h"

namespace {

// A picture with some variety in every channel.
void WriteBmp(const std::filesystem::path& path, int width, int height) {
  testsupport::WriteBmp24(path, width, height, [height](int x, int y) {
    const int row = height - 1 - y;  // the rows as they lie in the file
    return RGB(static_cast<BYTE>(x ^ row), static_cast<BYTE>(row * 3), static_cast<BYTE>(x * 7));
  });
}

// A 1024 x 768 x 32 virtual desktop with the device shown and one picture in a folder.
class Scene {
 public:
  Scene(int pictureWidth, int pictureHeight, int fit) {
    SetTimeScale(0.0001);  // flips complete at once
    platform::desktop::SetDisplayMode(platform::desktop::DisplayMode{1024, 768, 32, 60});
    platform::ddraw::ResetDisplayEmulation();
    device_ = std::make_unique<CDisplayDevice>(&set_, kKeyColour);
    device_->Prepare(false);
    device_->ShowOverlay();
    folder_ = std::filesystem::temp_directory_path() / ("vellora-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    WriteBmp(folder_ / "p.bmp", pictureWidth, pictureHeight);
    settings_.fit = fit;
    settings_.position = 1;
    wallpaper_ = std::make_unique<CWallpaper>(&placement_, &visible_, nullptr, 6, 128, device_.get(), settings_, nullptr);
    wallpaper_->ScanFolder(folder_.c_str());
  }
  ~Scene() {
    wallpaper_.reset();
    device_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  CWallpaper& Wallpaper() { return *wallpaper_; }

 private:
  CSettings settings_;
  SurfaceSet set_;
  std::unique_ptr<CDisplayDevice> device_;
  std::unique_ptr<CWallpaper> wallpaper_;
  RECT placement_{};
  RECT visible_{};
  std::filesystem::path folder_;
};

void BM_LoadFittedPicture(benchmark::State& state) {
  Scene scene(1600, 1200, 1);
  for (auto _ : state) benchmark::DoNotOptimize(scene.Wallpaper().LoadCurrentPicture());
}
BENCHMARK(BM_LoadFittedPicture)->Unit(benchmark::kMillisecond);

void BM_PresentFittingWithoutTransition(benchmark::State& state) {
  Scene scene(300, 200, 1);
  for (auto _ : state) benchmark::DoNotOptimize(scene.Wallpaper().PresentCurrent(0));
}
BENCHMARK(BM_PresentFittingWithoutTransition)->Unit(benchmark::kMillisecond);

void BM_ScrollFrame(benchmark::State& state) {
  Scene scene(1600, 1200, 0);
  CWallpaper& w = scene.Wallpaper();
  w.LoadCurrentPicture();
  transitions::CScrollFrames frames(w, false);
  const RECT view{100, 100, 1124, 868};
  for (auto _ : state) benchmark::DoNotOptimize(frames.Show(view, 0, 0));
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunOnPlatform(argc, argv); }
