// The composer's hand-over to a backend: straight into memory the backend lends, or by Present
// from a frame of its own. Whichever way a frame goes, the backend ends up with the whole
// latest screen, also when it changes its way between frames or gets new memory.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/ddraw/frame_composer.h"

namespace ddtest {
namespace {

using platform::ddraw::ComposedFrame;
using platform::ddraw::FrameComposer;
using platform::ddraw::FrameTarget;
using platform::ddraw::SurfaceFormat;
using platform::ddraw::SurfaceView;
using platform::ddraw::XrgbImage;

constexpr int kWidth = 6;
constexpr int kHeight = 4;

// Lends its screen memory while `lend` is set, else takes frames by Present, copying the
// rectangles it is given (as the virtual screen and the X11 root do). New memory (`renew`)
// starts out as garbage.
class SwitchingBackend final : public platform::ddraw::PresentBackend {
 public:
  bool lend = true;
  bool renew = false;
  std::vector<std::uint32_t> memory = std::vector<std::uint32_t>(kWidth * kHeight, 0xDEAD);
  std::vector<RECT> shown;            // the rectangles of the latest hand-over
  std::vector<std::uint32_t> given;   // the whole screen Present was given last

  void Present(const std::vector<RECT>& region, const XrgbImage& screen) override {
    given = screen.pixels;
    for (const RECT& r : region) {
      for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) memory[y * kWidth + x] = screen.At(x, y);
      }
    }
    shown = region;
  }
  bool ComposeInto(int width, int height, const std::function<void(const FrameTarget&)>& compose) override {
    if (!lend) return false;
    if (renew) memory.assign(memory.size(), 0xBEEF);
    compose(FrameTarget{memory.data(), width, height, static_cast<std::size_t>(kWidth), renew});
    renew = false;
    return true;
  }
  void ShowComposed(const std::vector<RECT>& region) override { shown = region; }
};

// Rectangles as {left, top, right, bottom}, to compare.
std::vector<std::array<LONG, 4>> Boxes(const std::vector<RECT>& rects) {
  std::vector<std::array<LONG, 4>> boxes;
  for (const RECT& r : rects) boxes.push_back({r.left, r.top, r.right, r.bottom});
  return boxes;
}

class FrameComposerTest : public ::testing::Test {
 protected:
  // Paints rows [top, bottom) of the desktop.
  void PaintRows(int top, int bottom, std::uint32_t pixel) {
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < kWidth; ++x) std::memcpy(&desktop_[(y * kWidth + x) * 4], &pixel, 4);
    }
    composer_.PrimaryRowsChanged(top, bottom);
  }
  void Compose(const std::vector<RECT>& region) {
    const SurfaceView primary{desktop_.data(), kWidth, kHeight, kWidth * 4, SurfaceFormat::Xrgb8888};
    const ComposedFrame composed = composer_.Compose(&backend_, primary, nullptr, region);
    composer_.Hand(&backend_, composed);
  }
  // The screen, row by row from the top.
  static std::vector<std::uint32_t> Rows(std::vector<std::uint32_t> colours) {
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t colour : colours) pixels.insert(pixels.end(), kWidth, colour);
    return pixels;
  }

  std::vector<std::uint8_t> desktop_ = std::vector<std::uint8_t>(kWidth * kHeight * 4, 0);
  FrameComposer composer_;
  SwitchingBackend backend_;
};

TEST_F(FrameComposerTest, TheBackendHasTheWholeLatestScreenWhicheverWayFramesGo) {
  const RECT whole{0, 0, kWidth, kHeight};
  const RECT row1{0, 1, kWidth, 2}, row2{0, 2, kWidth, 3}, row0{0, 0, kWidth, 1};
  PaintRows(0, kHeight, 0x111111);
  // The backend's memory is new the first time: all of it is composed, whatever changed.
  backend_.renew = true;
  Compose({row0});
  EXPECT_EQ(backend_.memory, Rows({0x111111, 0x111111, 0x111111, 0x111111}));
  EXPECT_EQ(Boxes(backend_.shown), Boxes({whole}));

  // Now by Present: the composer's own frame never saw the first screen, so Present is given
  // it whole and told the whole screen changed.
  PaintRows(1, 2, 0x222222);
  backend_.lend = false;
  Compose({row1});
  EXPECT_EQ(backend_.given, Rows({0x111111, 0x222222, 0x111111, 0x111111}));
  EXPECT_EQ(Boxes(backend_.shown), Boxes({whole}));

  // Lent again: only what changed is composed and shown.
  PaintRows(2, 3, 0x333333);
  backend_.lend = true;
  Compose({row2});
  EXPECT_EQ(backend_.memory, Rows({0x111111, 0x222222, 0x333333, 0x111111}));
  EXPECT_EQ(Boxes(backend_.shown), Boxes({row2}));

  // By Present once more: its frame missed the lent one, so it is composed whole again.
  PaintRows(3, 4, 0x444444);
  backend_.lend = false;
  Compose({RECT{0, 3, kWidth, 4}});
  EXPECT_EQ(backend_.given, Rows({0x111111, 0x222222, 0x333333, 0x444444}));
  EXPECT_EQ(backend_.memory, Rows({0x111111, 0x222222, 0x333333, 0x444444}));

  // Present again with one row: the frame is current, only that row goes.
  PaintRows(0, 1, 0x555555);
  Compose({row0});
  EXPECT_EQ(Boxes(backend_.shown), Boxes({row0}));
  EXPECT_EQ(backend_.memory, Rows({0x555555, 0x222222, 0x333333, 0x444444}));

  // New memory lent (a new screen image): composed whole although one row changed.
  PaintRows(1, 2, 0x666666);
  backend_.lend = true;
  backend_.renew = true;
  Compose({row1});
  EXPECT_EQ(backend_.memory, Rows({0x555555, 0x666666, 0x333333, 0x444444}));
  EXPECT_EQ(Boxes(backend_.shown), Boxes({whole}));
}

}  // namespace
}  // namespace ddtest
