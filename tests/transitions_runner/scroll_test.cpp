// The automatic scroll of pictures larger than the screen (modes 2 to 4), frame by frame.
#include <thread>

#include "engine/picture_sizing.h"
#include "platform/crt/crt.h"
#include "tests/engine_wallpaper/wallpaper_scene.h"
#include "transitions/placement.h"

namespace wallpapertest {
namespace {

using platform::virtual_desktop::FrameKind;
using platform::virtual_desktop::RecordedFrame;

constexpr int kScreenW = 64;
constexpr int kScreenH = 48;

// Where each recorded frame shows the picture's top left pixel: the frame's view origin, read
// back from the coordinate colours at screen point (x, y).
std::vector<POINT> ViewOrigins(const std::vector<RecordedFrame>& frames, int x, int y) {
  std::vector<POINT> origins;
  for (const RecordedFrame& frame : frames) {
    const std::uint32_t c = frame.image.Colour(x, y);
    const LONG px = static_cast<LONG>(((c >> 16) & 0xFF) | (((c >> 3) & 0x0F) << 8));
    const LONG py = static_cast<LONG>(((c >> 8) & 0xFF) | ((c & 0x07) << 8));
    origins.push_back(POINT{px, py});
  }
  return origins;
}

std::vector<POINT> Path(std::initializer_list<std::pair<LONG, LONG>> points) {
  std::vector<POINT> path;
  for (auto [x, y] : points) path.push_back(POINT{x, y});
  return path;
}

// A seed of the worker's generator whose first value sends a tall picture top first or not.
unsigned SeedForTallerDirection(bool topFirst) {
  for (unsigned seed = 1;; ++seed) {
    crt::srand(seed);
    if ((transitions::TallerDirection(crt::rand()) > transitions::kTallerTopFirstAbove) == topFirst) return seed;
  }
}

class Scroll : public WallpaperScene {
 protected:
  std::vector<RecordedFrame> Present(CWallpaper& w, bool expectShown = true) {
    platform::virtual_desktop::StartRecording();
    EXPECT_EQ(w.PresentCurrent(0), expectShown);
    platform::ddraw::WaitForPresentation();
    platform::virtual_desktop::StopRecording();
    return platform::virtual_desktop::RecordedFrames(expectShown ? FrameKind::Flip : FrameKind::OverlayWrite);
  }
};

// 30 x 60 on 64 x 48: the column sits at x = 17 made even, 16; twelve rows to travel.
TEST_F(Scroll, TallPictureBottomFirstEndsAtTheTop) {
  StartDisplay(kScreenW, kScreenH);
  AddPicture("tall.bmp", 30, 60);
  CWallpaper& w = MakeWallpaper();
  crt::srand(SeedForTallerDirection(false));
  const auto frames = Present(w);
  ASSERT_EQ(w.showMode, engine::kModeTaller);
  EXPECT_EQ(placement_, (RECT{16, 0, 46, 48}));
  EXPECT_EQ(visible_, (RECT{0, 0, 30, 48}));
  EXPECT_EQ(w.scrollY, -1);
  std::vector<POINT> expected;
  for (LONG y = 12; y >= 0; --y) expected.push_back(POINT{0, y});
  EXPECT_EQ(ViewOrigins(frames, 16, 0), expected);
  const auto screen = Screen();
  EXPECT_EQ(screen.At(16, 47), CoordinatePixel(0, 47));
  EXPECT_EQ(screen.At(15, 10), UserColour());
  EXPECT_EQ(screen.At(46, 10), UserColour());
  EXPECT_NE(w.pictureSurface, nullptr) << "kept for panning";
  w.EndMove();
  EXPECT_EQ(w.pictureSurface, nullptr);
}

TEST_F(Scroll, TallPictureTopFirstStopsOneRowShortOfTheBottom) {
  StartDisplay(kScreenW, kScreenH);
  AddPicture("tall.bmp", 30, 60);
  settings_.position = engine::kPositionAuto;
  CWallpaper& w = MakeWallpaper();
  const unsigned seed = SeedForTallerDirection(true);
  crt::srand(seed);
  crt::rand();
  const LONG x = static_cast<LONG>(transitions::MakeEven(transitions::TallerAutoX(crt::rand(), kScreenW, 30)));
  crt::srand(seed);
  const auto frames = Present(w);
  EXPECT_EQ(placement_, (RECT{x, 0, x + 30, 48}));
  EXPECT_EQ(visible_, (RECT{0, 11, 30, 59}));
  EXPECT_EQ(w.scrollY, 12);
  std::vector<POINT> expected;
  for (LONG y = 0; y < 12; ++y) expected.push_back(POINT{0, y});
  EXPECT_EQ(ViewOrigins(frames, x, 0), expected);
}

// 70 x 30 on 64 x 48, centred at y = 9. The direction comes from the clock: either way the
// frames must walk the picture one way and the RECT keep the last view.
TEST_F(Scroll, WidePictureWalksItsColumnsByTheFormatStep) {
  struct Case {
    platform::ddraw::SurfaceFormat format;
    LONG step;
  } const cases[] = {{platform::ddraw::SurfaceFormat::Argb8888, 1}, {platform::ddraw::SurfaceFormat::Rgb888, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    StartDisplay(kScreenW, kScreenH, 32, {c.format});
    AddPicture("wide.bmp", 70, 30);
    CWallpaper& w = MakeWallpaper();
    const auto frames = Present(w);
    ASSERT_EQ(w.showMode, engine::kModeWider);
    EXPECT_EQ(placement_, (RECT{0, 9, 70, 39}));
    const auto origins = ViewOrigins(frames, 0, 9);
    ASSERT_FALSE(origins.empty());
    const bool leftFirst = origins.front().x == 0;
    std::vector<POINT> expected;
    if (leftFirst) {
      for (LONG x = 0; x < 6; x += c.step) expected.push_back(POINT{x, 0});
    } else {
      for (LONG x = 6; x >= 0; x -= c.step) expected.push_back(POINT{x, 0});
    }
    EXPECT_EQ(origins, expected);
    EXPECT_EQ(visible_, (RECT{expected.back().x, 0, expected.back().x + 64, 30}));
    EXPECT_EQ(Screen().At(0, 8), UserColour());
    wallpaper_.reset();
  }
}

// Left first (x = 0 while x < 1) is a single frame; right first runs from 1 down to 0.
TEST_F(Scroll, OnePixelWiderScrollsOneFrameLeftFirst) {
  StartDisplay(kScreenW, kScreenH);
  AddPicture("wide.bmp", 65, 30);
  CWallpaper& w = MakeWallpaper();
  const auto origins = ViewOrigins(Present(w), 0, 9);
  ASSERT_FALSE(origins.empty());
  if (origins.front().x == 0) {
    EXPECT_EQ(origins, Path({{0, 0}}));
  } else {
    EXPECT_EQ(origins, Path({{1, 0}, {0, 0}}));
  }
}

// 70 x 52 on 64 x 48: right 0..5, down 0..3 at the right edge, left 6..0 along the bottom,
// up 4..0 at the left edge.
TEST_F(Scroll, LargePictureTravelsAroundItsRim) {
  struct Case {
    platform::ddraw::SurfaceFormat format;
    LONG step;
  } const cases[] = {{platform::ddraw::SurfaceFormat::Argb8888, 1}, {platform::ddraw::SurfaceFormat::Rgb888, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    StartDisplay(kScreenW, kScreenH, 32, {c.format});
    AddPicture("large.bmp", 70, 52);
    CWallpaper& w = MakeWallpaper();
    const auto frames = Present(w);
    ASSERT_EQ(w.showMode, engine::kModeLarger);
    std::vector<POINT> expected;
    for (LONG x = 0; x < 6; x += c.step) expected.push_back(POINT{x, 0});
    for (LONG y = 0; y < 4; ++y) expected.push_back(POINT{6, y});
    for (LONG x = 6; x >= 0; x -= c.step) expected.push_back(POINT{x, 4});
    for (LONG y = 4; y >= 0; --y) expected.push_back(POINT{0, y});
    EXPECT_EQ(ViewOrigins(frames, 0, 0), expected);
    EXPECT_EQ(placement_, (RECT{0, 0, 64, 48}));
    EXPECT_EQ(visible_, (RECT{0, 0, 64, 48}));
    EXPECT_EQ(w.scrollX, -c.step);
    EXPECT_EQ(w.scrollY, -1);
    EXPECT_NE(w.pictureSurface, nullptr);
    wallpaper_.reset();
  }
}

// The slide before the circuit works on the screen, not on the picture: whatever the picture's
// size, it takes one frame per screen column (63 on a 64-wide screen), each showing the
// picture's top left screen part moved in by a, so it lasts as long as a screen-sized picture's.
TEST_F(Scroll, ALargePictureSlidesInOneFramePerScreenColumnWhateverItsSize) {
  constexpr std::size_t kPrimingFlips = 3;  // two back buffers
  for (auto [pw, ph] : {std::pair{70, 52}, std::pair{300, 200}}) {
    SCOPED_TRACE(pw);
    StartDisplay(kScreenW, kScreenH);
    AddPicture("large.bmp", pw, ph);
    settings_.transitionsOn = true;
    settings_.transitionCount = 1;
    settings_.transitionList[0] = 1;  // "Sliding from Left"
    CWallpaper& w = MakeWallpaper();
    const auto frames = Present(w);
    ASSERT_EQ(w.showMode, engine::kModeLarger);
    // Frame a shows picture column 64 - a at the screen's left edge; then the final copy and the
    // circuit's first frames, both from the picture's top left corner.
    std::vector<POINT> expected;
    for (LONG a = 1; a < kScreenW; ++a) expected.push_back(POINT{kScreenW - a, 0});
    for (LONG x : {0, 0, 1, 2}) expected.push_back(POINT{x, 0});
    ASSERT_GE(frames.size(), kPrimingFlips + expected.size());
    const std::vector<RecordedFrame> slide(frames.begin() + kPrimingFlips,
                                           frames.begin() + static_cast<long>(kPrimingFlips + expected.size()));
    EXPECT_EQ(ViewOrigins(slide, 0, 0), expected);
    wallpaper_.reset();
    std::filesystem::remove(folder_ / "large.bmp");
  }
}

TEST_F(Scroll, AStopRequestedWhileLoadingEndsTheCircuitAtItsFirstFrame) {
  StartDisplay(kScreenW, kScreenH);
  AddPicture("large.bmp", 70, 52);
  // Transitions on, but the list names no effect: the frames seen are the circuit's alone.
  settings_.transitionsOn = true;
  settings_.transitionCount = 1;
  settings_.transitionList[0] = 0;
  CWallpaper& w = MakeWallpaper();
  w.RequestAbort();
  EXPECT_EQ(w.transitionState.load(), kTransitionIdle) << "nothing runs: nothing to stop";
  w.transitionState = kTransitionStopRequested;
  const auto frames = Present(w);
  EXPECT_EQ(ViewOrigins(frames, 0, 0), Path({{0, 0}}));
  EXPECT_EQ(w.transitionState.load(), kTransitionIdle);
}

TEST_F(Scroll, AnAbortDuringTheCircuitAnswersTrue) {
  StartDisplay(kScreenW, kScreenH);
  AddPicture("large.bmp", 400, 300);
  CWallpaper& w = MakeWallpaper();
  SetTimeScale(0.01);  // 10 ms pauses of 0.1 ms: time to stop it half-way
  bool shown = false;
  std::thread worker([&] { shown = w.PresentCurrent(0); });
  while (w.transitionState.load() != kTransitionRunning) std::this_thread::yield();
  while (w.scrollX.load() < 100) std::this_thread::yield();
  w.RequestAbort();
  worker.join();
  EXPECT_TRUE(shown);
  EXPECT_EQ(w.transitionState.load(), kTransitionIdle);
  EXPECT_GE(visible_.left, 100);
  EXPECT_LT(visible_.left, 336) << "stopped on the first leg";
  EXPECT_EQ(visible_.top, 0);
}

TEST_F(Scroll, LostSurfacesEndTheScrollWithoutAPicture) {
  StartDisplay(kScreenW, kScreenH);
  AddPicture("large.bmp", 400, 300);
  CWallpaper& w = MakeWallpaper();
  SetTimeScale(0.01);
  bool shown = true;
  std::thread worker([&] { shown = w.PresentCurrent(0); });
  while (w.transitionState.load() != kTransitionRunning) std::this_thread::yield();
  while (w.scrollX.load() < 20) std::this_thread::yield();
  platform::desktop::SetDisplayMode(platform::desktop::DisplayMode{48, 32, 32, 60});
  worker.join();
  EXPECT_FALSE(shown);
  EXPECT_EQ(w.pictureSurface, nullptr);
}

class ScrollWithoutChain : public Scroll {
 protected:
  void Start(platform::ddraw::SurfaceFormat format = platform::ddraw::SurfaceFormat::Argb8888) {
    StartDisplay(kScreenW, kScreenH, 32, {format}, 0);
    ASSERT_EQ(set_.overlay->BackBufferCount(), 0);
  }
};

TEST_F(ScrollWithoutChain, LargePictureDrawsEveryLegOntoTheOverlay) {
  Start();
  AddPicture("large.bmp", 70, 52);
  CWallpaper& w = MakeWallpaper();
  platform::virtual_desktop::StartRecording();
  ASSERT_TRUE(w.PresentCurrent(0));
  platform::virtual_desktop::StopRecording();
  EXPECT_TRUE(platform::virtual_desktop::RecordedFrames(FrameKind::Flip).empty());
  EXPECT_EQ(platform::virtual_desktop::RecordedFrames(FrameKind::OverlayWrite).size(), 6u + 4u + 7u + 5u);
  EXPECT_EQ(Screen().At(0, 0), CoordinatePixel(0, 0));
}

TEST_F(ScrollWithoutChain, TallPictureShowsOnlyItsFirstView) {
  Start();
  AddPicture("tall.bmp", 30, 60);
  CWallpaper& w = MakeWallpaper();
  crt::srand(SeedForTallerDirection(false));
  platform::virtual_desktop::StartRecording();
  EXPECT_FALSE(w.PresentCurrent(0));
  platform::virtual_desktop::StopRecording();
  EXPECT_EQ(w.pictureSurface, nullptr);
  EXPECT_EQ(Screen().At(16, 0), CoordinatePixel(0, 12)) << "the bottom view";
}

TEST_F(ScrollWithoutChain, WidePictureByFormat) {
  // 32-bit: the scroll runs without pauses either way.
  Start();
  AddPicture("wide.bmp", 70, 30);
  CWallpaper& w = MakeWallpaper();
  EXPECT_TRUE(w.PresentCurrent(0));
  wallpaper_.reset();
  // 24-bit: right first scrolls by 2; left first shows its first view and gives up.
  Start(platform::ddraw::SurfaceFormat::Rgb888);
  CWallpaper& w24 = MakeWallpaper();
  const bool shown = w24.PresentCurrent(0);
  if (shown) {
    EXPECT_EQ(visible_.left, 0);
    EXPECT_NE(w24.pictureSurface, nullptr);
  } else {
    EXPECT_EQ(w24.pictureSurface, nullptr);
    EXPECT_EQ(Screen().At(0, 9), CoordinatePixel(0, 0));
  }
}

}  // namespace
}  // namespace wallpapertest
