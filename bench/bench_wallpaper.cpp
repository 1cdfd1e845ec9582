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
#include "transitions/scroll_frames.h"

namespace {

void WriteBmp(const std::filesystem::path& path, int width, int height) {
  const int rowBytes = (width * 3 + 3) & ~3;
  const std::uint32_t dataSize = static_cast<std::uint32_t>(rowBytes * height);
  std::vector<char> file(54 + dataSize, 0);
  auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(&file[at], &v, 2); };
  auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&file[at], &v, 4); };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<std::uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  put16(26, 1);
  put16(28, 24);
  put32(34, dataSize);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      char* p = &file[54 + static_cast<std::size_t>(y) * rowBytes + x * 3];
      p[0] = static_cast<char>(x * 7);
      p[1] = static_cast<char>(y * 3);
      p[2] = static_cast<char>(x ^ y);
    }
  }
  std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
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

BENCHMARK_MAIN();
