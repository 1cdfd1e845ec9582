// The X11 desktop's cost: composing and presenting one full 1920 x 1080 frame to the X server,
// side by side with a plain full XShm put of such a frame (for overlays in memory the presenter
// lends, shown as they stand, and for frames composed the other ways); and the CPU the process
// uses while a picture just stands on the desktop. Needs an X display of at least 1920 x 1080:
//   tools/with_xvfb.sh ./build/bench/bench_x11_present [--stand SECONDS]
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/ddraw/compositor.h"
#include "platform/ddraw/frame_composer.h"
#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/surface_format.h"
#include "platform/user/system_params.h"
#include "platform/x11/desktop_events.h"
#include "platform/x11/frame_image.h"
#include "platform/x11/root_presenter.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::ddraw::SurfaceFormat;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRounds = 300;
constexpr std::uint32_t kKey = 0x002418;  // RGB(0, 36, 24) as the screen shows it

double Median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

// A full XShm put of the frame into a pixmap, done and waited for: the plain cost of moving one
// frame to the server.
class PlainPut {
 public:
  explicit PlainPut(platform::x11::XConnection& connection)
      : connection_(connection), image_(platform::x11::FrameImage::Create(connection, kWidth, kHeight)) {
    Display* display = connection.display();
    target_ = XCreatePixmap(display, connection.root(), kWidth, kHeight,
                            static_cast<unsigned>(DefaultDepth(display, connection.screen())));
    gc_ = XCreateGC(display, target_, 0, nullptr);
  }
  ~PlainPut() {
    XFreeGC(connection_.display(), gc_);
    XFreePixmap(connection_.display(), target_);
  }
  void Run() {
    image_->Put(target_, gc_, 0, 0, kWidth, kHeight);
    XSync(connection_.display(), False);
  }

 private:
  platform::x11::XConnection& connection_;
  std::unique_ptr<platform::x11::FrameImage> image_;
  Pixmap target_ = None;
  GC gc_ = nullptr;
};

struct Surfaces {
  std::vector<std::uint32_t> primary;              // the desktop: the key colour everywhere
  std::vector<std::uint32_t> overlays[2];          // two pictures, shown in turn
};

Surfaces MakeSurfaces() {
  Surfaces s;
  s.primary.assign(static_cast<std::size_t>(kWidth) * kHeight, kKey);
  for (int n = 0; n < 2; ++n) {
    s.overlays[n].resize(s.primary.size());
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        s.overlays[n][static_cast<std::size_t>(y) * kWidth + x] =
            static_cast<std::uint32_t>(((x + n * 97) & 0xFF) << 16 | ((y * 3) & 0xFF) << 8 | ((x ^ y) & 0xFF));
      }
    }
  }
  return s;
}

struct Figures {
  double plainPutMs = 0;
  double composeMs = 0;
  double presentMs = 0;
  double composeAndPresentMs = 0;
  // CPU time per frame, of this process and of the X server, summed over every round: less
  // disturbed by other work on the machine than the wall-clock medians.
  double plainCpuMs = 0;
  double composeCpuMs = 0;
  double oursCpuMs = 0;
};

// CPU seconds used so far by the process at the other end of the connection (the X server):
// the scheduler's nanosecond count where the kernel keeps it (a single-threaded server such as
// Xvfb), else the clock ticks of its stat line (10 ms steps, so fine only summed over many rounds).
double PeerCpuSeconds(Display* display) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(ConnectionNumber(display), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return 0;
  if (FILE* schedstat = std::fopen(("/proc/" + std::to_string(peer.pid) + "/schedstat").c_str(), "r")) {
    unsigned long long runNs = 0;
    const bool read = std::fscanf(schedstat, "%llu", &runNs) == 1;
    std::fclose(schedstat);
    if (read) return static_cast<double>(runNs) / 1e9;
  }
  FILE* stat = std::fopen(("/proc/" + std::to_string(peer.pid) + "/stat").c_str(), "r");
  if (!stat) return 0;
  char buffer[1024] = {};
  const std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, stat);
  std::fclose(stat);
  buffer[got] = 0;
  const char* after = std::strrchr(buffer, ')');
  if (!after) return 0;
  unsigned long user = 0, system = 0;
  // Fields after the name: state, then 10 numbers, then utime and stime (fields 14 and 15).
  if (std::sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2) return 0;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ProcessCpuSeconds();

// Hands frames to the root presenter only by Present: composed into the composer's own frame,
// then packed into the image (how every frame went before the presenter composed into the
// image itself).
class PresentOnly final : public platform::ddraw::PresentBackend {
 public:
  explicit PresentOnly(platform::x11::RootPresenter& presenter) : presenter_(presenter) {}
  void Present(const std::vector<RECT>& region, const platform::ddraw::XrgbImage& frame) override {
    presenter_.Present(region, frame);
  }

 private:
  platform::x11::RootPresenter& presenter_;
};

// How the frames go: straight into the presenter's image, into a frame of our own that Present
// packs (the earlier way), or as overlays in memory the presenter lent (nothing composed).
enum class Way { ComposeIntoImage, ViaPresent, LentOverlay };

const char* Describe(Way way) {
  switch (way) {
    case Way::ComposeIntoImage: return "composed straight into the image";
    case Way::ViaPresent: return "composed into a frame of our own, packed by Present";
    case Way::LentOverlay: return "overlays in lent memory, shown as they stand (nothing composed)";
  }
  return "";
}

// Each round does the plain put, the composition and the presentation in turn, so both sides
// see the same load of the machine. The composition goes the presenter's way (FrameComposer).
Figures MeasureSideBySide(platform::x11::XConnection& connection, const std::string& displayName,
                          platform::x11::RootPresenter::Options options, Way way) {
  PlainPut plain(connection);
  auto presenter = platform::x11::RootPresenter::Open(displayName, options);
  PresentOnly presentOnly(*presenter);
  platform::ddraw::PresentBackend* backend = way == Way::ViaPresent
                                                 ? static_cast<platform::ddraw::PresentBackend*>(&presentOnly)
                                                 : presenter.get();
  Surfaces s = MakeSurfaces();
  // The same two pictures, in memory the presenter lends (as an overlay flip chain gets it).
  std::shared_ptr<platform::desktop::LentScreen> lent[2];
  if (way == Way::LentOverlay) {
    for (int n = 0; n < 2; ++n) {
      lent[n] = presenter->LendScreen(kWidth, kHeight);
      if (!lent[n]) {
        std::puts("the presenter lends no memory here (no shared-memory pixmaps, or another layout)");
        return Figures{};
      }
      std::memcpy(lent[n]->bits(), s.overlays[n].data(), s.overlays[n].size() * 4);
    }
  }
  platform::ddraw::FrameComposer composer;
  const RECT whole{0, 0, kWidth, kHeight};
  const platform::ddraw::SurfaceView primary{reinterpret_cast<const std::uint8_t*>(s.primary.data()), kWidth,
                                             kHeight, kWidth * 4, SurfaceFormat::Xrgb8888};
  const DWORD key = platform::ddraw::PackColour(RGB(0, 36, 24), SurfaceFormat::Xrgb8888);
  auto placement = [&](int n) {
    platform::ddraw::OverlayPlacement p;
    const std::uint8_t* bits = lent[n] ? lent[n]->bits() : reinterpret_cast<const std::uint8_t*>(s.overlays[n].data());
    p.surface = {bits, kWidth, kHeight, kWidth * 4, SurfaceFormat::Xrgb8888};
    p.lent = lent[n];
    p.source = whole;
    p.dest = whole;
    p.keyed = true;
    p.keyLow = p.keyHigh = key;
    return p;
  };
  const platform::ddraw::OverlayPlacement shown[2] = {placement(0), placement(1)};
  const std::vector<RECT> region{whole};
  std::vector<double> plainMs, composeMs, presentMs, bothMs;
  double plainCpu = 0, composeCpu = 0, oursCpu = 0;
  Display* display = connection.display();
  for (int i = -20; i < kRounds; ++i) {
    const double c0 = ProcessCpuSeconds() + PeerCpuSeconds(display);
    auto t0 = Clock::now();
    plain.Run();
    auto t1 = Clock::now();
    const double c1 = ProcessCpuSeconds() + PeerCpuSeconds(display);
    const platform::ddraw::ComposedFrame composed = composer.Compose(backend, primary, &shown[i & 1], region);
    auto t2 = Clock::now();
    const double c15 = ProcessCpuSeconds() + PeerCpuSeconds(display);
    composer.Hand(backend, composed);
    auto t3 = Clock::now();
    const double c2 = ProcessCpuSeconds() + PeerCpuSeconds(display);
    if (i < 0) continue;  // warming up
    plainCpu += c1 - c0;
    composeCpu += c15 - c1;
    oursCpu += c2 - c1;
    auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    plainMs.push_back(ms(t0, t1));
    composeMs.push_back(ms(t1, t2));
    presentMs.push_back(ms(t2, t3));
    bothMs.push_back(ms(t1, t3));
  }
  if (way == Way::LentOverlay) {
    std::printf("%s (%llu of %d frames shown from lent memory)\n",
                options.allowSharedPixmap ? "root pixmap: the shown overlay's own, in shared memory"
                                          : "root pixmap in the server, lent overlays put into it (no shared-memory pixmaps)",
                static_cast<unsigned long long>(presenter->Stats().lentFrames), kRounds + 20);
  } else {
    std::printf("root pixmap %s; %s\n",
                presenter->PixmapInSharedMemory() ? "in shared memory (no copy to the server)" : "filled by XShm puts",
                Describe(way));
  }
  presenter->LeaveWithColour(0);
  return Figures{Median(plainMs), Median(composeMs), Median(presentMs), Median(bothMs),
                 1000 * plainCpu / kRounds, 1000 * composeCpu / kRounds, 1000 * oursCpu / kRounds};
}

void Report(const Figures& f) {
  std::printf("  plain XShm put + sync:            %.3f ms\n", f.plainPutMs);
  std::printf("  compose:                          %.3f ms\n", f.composeMs);
  std::printf("  present (show + announce):        %.3f ms = %.2f x the plain put\n", f.presentMs,
              f.presentMs / f.plainPutMs);
  std::printf("  compose + present:                %.3f ms = %.2f x the plain put (target <= 1.5 x)\n",
              f.composeAndPresentMs, f.composeAndPresentMs / f.plainPutMs);
  std::printf("  CPU (client + X server) a frame:  plain put %.3f ms; compose %.3f ms; present %.3f ms = %.2f x;"
              " compose + present %.3f ms = %.2f x\n",
              f.plainCpuMs, f.composeCpuMs, f.oursCpuMs - f.composeCpuMs,
              f.plainCpuMs > 0 ? (f.oursCpuMs - f.composeCpuMs) / f.plainCpuMs : 0.0, f.oursCpuMs,
              f.plainCpuMs > 0 ? f.oursCpuMs / f.plainCpuMs : 0.0);
}

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The display emulation presenting to the root, the event thread listening, a picture standing.
void Stand(const std::string& displayName, int seconds) {
  platform::desktop::SetDisplayMode(platform::desktop::DisplayMode{kWidth, kHeight, 32, 60});
  auto presenter = platform::x11::RootPresenter::Open(displayName);
  platform::ddraw::SetPresentBackend(presenter);
  platform::x11::DesktopEventSink quiet;
  platform::x11::DesktopEvents::Options options;
  options.isOurPixmap = [&](Pixmap p) { return presenter->IsOurs(p); };
  auto events = platform::x11::DesktopEvents::Start(displayName, quiet, options);

  IDirectDraw* first = nullptr;
  DirectDrawCreate(nullptr, &first, nullptr);
  IDirectDraw7* directDraw = nullptr;
  first->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(&directDraw));
  first->Release();
  directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL | DDSCL_MULTITHREADED);
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  IDirectDrawSurface7* primary = nullptr;
  directDraw->CreateSurface(&desc, &primary, nullptr);
  DDBLTFX fx;
  std::memset(&fx, 0, sizeof fx);
  fx.dwSize = sizeof fx;
  fx.dwFillColor = 0x00336699;
  primary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
  platform::ddraw::WaitForPresentation();
  std::this_thread::sleep_for(std::chrono::seconds(1));

  const double cpuBefore = ProcessCpuSeconds();
  const auto wallBefore = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double cpu = ProcessCpuSeconds() - cpuBefore;
  const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
  std::printf("standing picture: %.4f s of CPU in %.1f s = %.4f %% of one core (target < 0.1 %%); %llu presentations\n",
              cpu, wall, 100.0 * cpu / wall, static_cast<unsigned long long>(presenter->Stats().presentations));
  primary->Release();
  directDraw->Release();
  events.reset();
  platform::ddraw::SetPresentBackend(nullptr);
  presenter->LeaveWithColour(0);
}

}  // namespace

int main(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::puts("no X display: run it as tools/with_xvfb.sh ./build/bench/bench_x11_present");
    return 0;
  }
  int standSeconds = 0;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--stand") == 0) standSeconds = std::atoi(argv[i + 1]);
  }
  auto connection = platform::x11::XConnection::Open(display);
  if (!connection) {
    std::printf("cannot open display %s\n", display);
    return 1;
  }
  if (DisplayWidth(connection->display(), connection->screen()) < kWidth ||
      DisplayHeight(connection->display(), connection->screen()) < kHeight) {
    std::puts("the screen is smaller than 1920 x 1080");
    return 1;
  }
  std::printf("full 1920x1080 frames, medians of %d rounds, side by side:\n", kRounds);
  Report(MeasureSideBySide(*connection, display, platform::x11::RootPresenter::Options{true, true}, Way::LentOverlay));
  Report(MeasureSideBySide(*connection, display, platform::x11::RootPresenter::Options{true, false}, Way::LentOverlay));
  for (const Way way : {Way::ComposeIntoImage, Way::ViaPresent}) {
    Report(MeasureSideBySide(*connection, display, platform::x11::RootPresenter::Options{true, true}, way));
    Report(MeasureSideBySide(*connection, display, platform::x11::RootPresenter::Options{true, false}, way));
  }
  if (standSeconds > 0) Stand(display, standSeconds);
  return 0;
}
