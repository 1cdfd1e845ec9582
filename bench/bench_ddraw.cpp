// Costs of the DirectDraw emulation: a full-screen BltFast next to a plain memcpy of the same
// bytes, and the fixed cost of a 1-pixel BltFast. The presenter's frame is in bench_compose.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/driver_profile.h"
#include "platform/user/system_params.h"
#include "bench_platform.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A DirectDraw object on a 1920 x 1080 x 32 desktop, and surfaces made from it.
class Display {
 public:
  // The mode is set before the emulation is reset and the object made, so that the surfaces belong
  // to the 1920 x 1080 desktop.
  Display() {
    platform::desktop::SetDisplayMode(platform::desktop::DisplayMode{kWidth, kHeight, 32, 60});
    platform::ddraw::ResetDisplayEmulation();
    IDirectDraw* first = nullptr;
    DirectDrawCreate(nullptr, &first, nullptr);
    first->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(&directDraw_));
    // QueryInterface gave directDraw_ a reference of its own, so the first interface can go; the
    // destructor releases the one that is kept.
    first->Release();
    directDraw_->SetCooperativeLevel(nullptr, DDSCL_NORMAL | DDSCL_MULTITHREADED | DDSCL_FPUSETUP);
  }
  ~Display() { directDraw_->Release(); }

  // Makes a 32-bit surface of the given size, full screen by default. The caller owns the
  // reference and releases it before the Display goes out of scope.
  IDirectDrawSurface7* Surface(DWORD caps, int width = kWidth, int height = kHeight) {
    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof(desc));
    // DirectDraw tells the version of a structure by its size field, so this must be set after the
    // memset has cleared it.
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = width;
    desc.dwHeight = height;
    desc.ddpfPixelFormat = platform::ddraw::DescribeFormat(platform::ddraw::SurfaceFormat::Xrgb8888);
    desc.ddsCaps.dwCaps = caps;
    IDirectDrawSurface7* surface = nullptr;
    directDraw_->CreateSurface(&desc, &surface, nullptr);
    return surface;
  }
  IDirectDrawSurface7* Primary() {
    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    // Only the caps are given: a primary surface takes its size and pixel format from the display
    // mode.
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface7* surface = nullptr;
    directDraw_->CreateSurface(&desc, &surface, nullptr);
    return surface;
  }

 private:
  IDirectDraw7* directDraw_ = nullptr;
};

void BM_MemcpyFullScreen(benchmark::State& state) {
  // Both buffers are written here, before timing starts, so the loop does not pay for the first
  // touch of their pages. Each holds 1920 * 1080 * 4 = 8,294,400 bytes.
  std::vector<std::uint8_t> from(std::size_t{kWidth} * kHeight * 4, 1), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    // Makes the compiler treat the copied bytes as read, so it cannot drop the memcpy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(from.size()));
}
BENCHMARK(BM_MemcpyFullScreen)->Unit(benchmark::kMicrosecond);

// Copies as many bytes per iteration as the memcpy benchmark, between two system memory surfaces,
// so the difference between the two is what BltFast adds.
void BM_BltFastFullScreen(benchmark::State& state) {
  Display display;
  IDirectDrawSurface7* source = display.Surface(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
  IDirectDrawSurface7* dest = display.Surface(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
  RECT whole{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    if (dest->BltFast(0, 0, source, &whole, DDBLTFAST_WAIT) != DD_OK) state.SkipWithError("BltFast failed");
  }
  // The cast comes first to keep the whole product in 64 bits: at 8,294,400 bytes a frame, 259
  // iterations already exceed a 32-bit int.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 4);
  dest->Release();
  source->Release();
}
BENCHMARK(BM_BltFastFullScreen)->Unit(benchmark::kMicrosecond);

// The fixed cost per call, off screen and onto the front buffer of a shown overlay (which also
// marks the screen dirty for the presenter).
void BM_BltFastOnePixel(benchmark::State& state) {
  Display display;
  const bool visible = state.range(0) != 0;
  IDirectDrawSurface7* source = display.Surface(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY);
  // Made in both variants, though only the visible one uses it, so that the set-up differs in
  // nothing but the destination.
  IDirectDrawSurface7* primary = display.Primary();
  IDirectDrawSurface7* dest = visible ? display.Surface(DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY)
                                      : display.Surface(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY);
  // Null rectangles stand for the whole overlay and the whole primary; DDOVER_SHOW puts the
  // overlay on screen, so that the blits below land on a visible surface.
  if (visible) dest->UpdateOverlay(nullptr, primary, nullptr, DDOVER_SHOW, nullptr);
  int x = 0, y = 0;
  for (auto _ : state) {
    RECT pixel{x, y, x + 1, y + 1};
    if (dest->BltFast(x, y, source, &pixel, DDBLTFAST_WAIT) != DD_OK) state.SkipWithError("BltFast failed");
    // Walks the surface pixel by pixel so that calls do not all hit the same address: after x =
    // 1919 it goes to 0 on the next row, and after row 1079 back to row 0. The rectangle thus
    // stays inside both surfaces.
    if (++x == kWidth) x = 0, y = (y + 1) % kHeight;
  }
  // Counts calls, not bytes: with one pixel each, the rate shows the fixed cost of a call.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  dest->Release();
  primary->Release();
  source->Release();
}
// Argument 0 runs the off-screen variant, 1 the shown overlay.
BENCHMARK(BM_BltFastOnePixel)->Arg(0)->Arg(1)->ArgName("visible");

}  // namespace

int main(int argc, char** argv) { return bench::RunOnPlatform(argc, argv); }
