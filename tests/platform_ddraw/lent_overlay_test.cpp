// An overlay in memory the backend lends: where the screen is that overlay as it stands (it
// covers the screen unstretched, in 32-bit RGB, over a primary that holds the key everywhere)
// the backend shows the buffer itself and nothing is composed; anywhere else the frame is
// composed as before. Whichever way each frame goes, the screen ends up right.
#include <condition_variable>
#include <memory>
#include <mutex>

#include "tests/platform_ddraw/ddraw_fixture.h"

namespace ddtest {
namespace {

using namespace std::chrono_literals;
using platform::ddraw::FrameTarget;
using platform::desktop::LentScreen;

class HeapScreen final : public LentScreen {
 public:
  HeapScreen(int width, int height) : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}
  std::uint8_t* bits() const override { return reinterpret_cast<std::uint8_t*>(pixels_.data()); }
  long pitch() const override { return width_ * 4L; }
  int width() const override { return width_; }
  int height() const override { return height_; }

 private:
  int width_, height_;
  mutable std::vector<std::uint32_t> pixels_;
};

// Lends heap memory and keeps what its screen shows: lent buffers copied in where they are
// shown, composed frames from the memory it lent to the composer.
class LendingBackend final : public platform::ddraw::PresentBackend {
 public:
  LendingBackend(int width, int height)
      : width_(width), height_(height), composed_(static_cast<std::size_t>(width) * height, 0xBAD),
        screen_(composed_.size(), 0xBAD) {}

  std::shared_ptr<LentScreen> LendScreen(int width, int height) override {
    std::lock_guard guard(lock_);
    ++lent_;
    return std::make_shared<HeapScreen>(width, height);
  }
  bool CanShowLent(const LentScreen& screen) override { return dynamic_cast<const HeapScreen*>(&screen) != nullptr; }
  void ShowLent(const std::shared_ptr<LentScreen>& screen, const std::vector<RECT>& region) override {
    std::lock_guard guard(lock_);
    for (const RECT& r : region) Copy(r, reinterpret_cast<const std::uint32_t*>(screen->bits()), width_);
    composedFresh_ = true;  // the composer's memory no longer holds the screen
    ++lentShows_;
    shown_.notify_all();
  }
  bool ComposeInto(int width, int height, const std::function<void(const FrameTarget&)>& compose) override {
    std::lock_guard guard(lock_);
    if (width != width_ || height != height_) return false;
    compose(FrameTarget{composed_.data(), width, height, static_cast<std::size_t>(width), composedFresh_});
    composedFresh_ = false;
    return true;
  }
  void ShowComposed(const std::vector<RECT>& region) override {
    std::lock_guard guard(lock_);
    for (const RECT& r : region) Copy(r, composed_.data(), width_);
    ++composedShows_;
    shown_.notify_all();
  }
  void Present(const std::vector<RECT>&, const platform::ddraw::XrgbImage&) override {
    ADD_FAILURE() << "frames go into the backend's memory here";
  }

  // Waits (two seconds at most) until the screen shows `colour` at (x, y).
  bool WaitToSee(int x, int y, std::uint32_t colour) {
    std::unique_lock lock(lock_);
    return shown_.wait_for(lock, 2s, [&] { return screen_[static_cast<std::size_t>(y) * width_ + x] == colour; });
  }
  std::uint32_t At(int x, int y) {
    std::lock_guard guard(lock_);
    return screen_[static_cast<std::size_t>(y) * width_ + x];
  }
  struct Counts {
    int lent, lentShows, composedShows;
  };
  Counts Taken() {
    std::lock_guard guard(lock_);
    return Counts{lent_, lentShows_, composedShows_};
  }

 private:
  void Copy(const RECT& r, const std::uint32_t* from, int stride) {
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        screen_[static_cast<std::size_t>(y) * width_ + x] = from[static_cast<std::size_t>(y) * stride + x] & 0xFFFFFF;
      }
    }
  }
  const int width_, height_;
  std::mutex lock_;
  std::condition_variable shown_;
  std::vector<std::uint32_t> composed_;  // guarded by lock_
  std::vector<std::uint32_t> screen_;    // guarded by lock_
  bool composedFresh_ = true;            // guarded by lock_
  int lent_ = 0, lentShows_ = 0, composedShows_ = 0;  // guarded by lock_
};

constexpr DWORD kKey = 0x00002418;

class LentOverlayTest : public DirectDrawFixture {
 protected:
  void SetUp() override {
    DirectDrawFixture::SetUp();
    backend_ = std::make_shared<LendingBackend>(kWidth, kHeight);
    platform::ddraw::SetPresentBackend(backend_);  // before the surfaces: they are made in its memory
  }
  void TearDown() override {
    platform::ddraw::WaitForPresentation();
    DirectDrawFixture::TearDown();
    platform::ddraw::SetPresentBackend(nullptr);
  }
  // Flips a picture of `colour` in; true once the screen shows it at (x, y).
  bool FlipIn(IDirectDrawSurface7* front, IDirectDrawSurface7* back, DWORD colour, int x = 5, int y = 5) {
    EXPECT_EQ(Fill(back, colour), DD_OK);
    EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    platform::ddraw::WaitForPresentation();
    return backend_->WaitToSee(x, y, colour & 0xFFFFFF);
  }
  std::shared_ptr<LendingBackend> backend_;
};

// A flip chain over the whole key-coloured desktop: every buffer is lent and each frame is the
// shown buffer itself. A desktop strip that is not the key colour, or the front buffer being
// written under a lock, make frames composed again; once they go, lent frames resume.
TEST_F(LentOverlayTest, AScreenCoveringOverlayIsShownAsItStandsUntilTheDesktopShowsThrough) {
  Surface primary = Primary();
  ASSERT_EQ(Fill(primary.get(), kKey), DD_OK);
  for (SurfaceFormat format : {SurfaceFormat::Xrgb8888, SurfaceFormat::Argb8888}) {
    SCOPED_TRACE(static_cast<int>(format));
    const LendingBackend::Counts before = backend_->Taken();
    Surface front = Overlay(format, 2);
    Surface back = BackBuffer(front.get());
    EXPECT_EQ(backend_->Taken().lent, before.lent + 3) << "the front and both back buffers";
    ASSERT_EQ(ShowKeyed(front.get(), primary.get(), kKey), DD_OK);
    for (DWORD colour : {0x00FF0000u, 0xFF00FF00u, 0x000000FFu}) EXPECT_TRUE(FlipIn(front.get(), back.get(), colour));
    const LendingBackend::Counts flipped = backend_->Taken();
    EXPECT_GE(flipped.lentShows, before.lentShows + 3);

    // The desktop paints a strip of its own: composed, strip and overlay both right.
    RECT strip{0, 25, kWidth, kHeight};
    ASSERT_EQ(Fill(primary.get(), 0x00C0C0C0, &strip), DD_OK);
    EXPECT_TRUE(FlipIn(front.get(), back.get(), 0x00FFFF00));
    EXPECT_TRUE(backend_->WaitToSee(5, 27, 0xC0C0C0));
    EXPECT_EQ(backend_->Taken().lentShows, flipped.lentShows) << "not shown as it stands";
    ASSERT_EQ(Fill(primary.get(), kKey, &strip), DD_OK);
    EXPECT_TRUE(FlipIn(front.get(), back.get(), 0x00123456, 5, 27));
    EXPECT_EQ(backend_->At(39, 0), 0x123456u);
    EXPECT_GT(backend_->Taken().lentShows, flipped.lentShows);

    // The front buffer locked and written: shown from the watch's copy, never as it stands.
    const LendingBackend::Counts unlocked = backend_->Taken();
    DDSURFACEDESC2 desc = EmptyDesc();
    ASSERT_EQ(front->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
    auto* row = static_cast<std::uint32_t*>(desc.lpSurface);
    std::fill(row, row + kWidth, 0x00ABCDEFu);
    EXPECT_TRUE(backend_->WaitToSee(7, 0, 0xABCDEF));
    EXPECT_EQ(backend_->Taken().lentShows, unlocked.lentShows);
    ASSERT_EQ(front->Unlock(nullptr), DD_OK);
    EXPECT_TRUE(FlipIn(front.get(), back.get(), 0x00654321));
    EXPECT_GT(backend_->Taken().lentShows, unlocked.lentShows);
    ASSERT_EQ(front->UpdateOverlay(nullptr, primary.get(), nullptr, DDOVER_HIDE, nullptr), DD_OK);
  }
}

// Overlays the backend cannot show as the screen are composed: smaller or stretched ones, and
// YUV or 16-bit ones, for which no memory is even asked.
TEST_F(LentOverlayTest, OverlaysThatAreNotTheScreenAreComposed) {
  Surface primary = Primary();
  ASSERT_EQ(Fill(primary.get(), kKey), DD_OK);
  struct Case {
    SurfaceFormat format;
    int width, height;
    RECT dest;
    DWORD colour;           // painted into the overlay, in its own format
    std::uint32_t shown;    // what the screen shows at (10, 10)
    bool lent;
  };
  const Case cases[] = {
      {SurfaceFormat::Xrgb8888, kWidth, kHeight, RECT{0, 0, 20, 15}, 0x00FF0000, 0xFF0000, true},   // stretched down
      {SurfaceFormat::Xrgb8888, kWidth, kHeight, RECT{5, 5, 40, 30}, 0x0000FF00, 0x00FF00, true},   // moved and stretched
      {SurfaceFormat::Xrgb8888, 20, 15, RECT{0, 0, kWidth, kHeight}, 0x000000FF, 0x0000FF, false},  // smaller
      {SurfaceFormat::Rgb565, kWidth, kHeight, RECT{0, 0, kWidth, kHeight}, 0xF800, 0xFF0000, false},
      // Left zeroed: Y = U = V = 0 gives G = 1.164 x (0 - 16) + (0.813 + 0.391) x 128 = 135.5, R and B below 0.
      {SurfaceFormat::Yuy2, kWidth, kHeight, RECT{0, 0, kWidth, kHeight}, 0, 0x008700, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    const LendingBackend::Counts before = backend_->Taken();
    Surface overlay;
    ASSERT_EQ(CreateOverlay(c.format, 0, overlay, c.width, c.height), DD_OK);
    EXPECT_EQ(backend_->Taken().lent, before.lent + (c.lent ? 1 : 0));
    PaintAll(overlay.get(), c.colour);
    DDOVERLAYFX fx;
    std::memset(&fx, 0, sizeof fx);
    fx.dwSize = sizeof fx;
    fx.dckDestColorkey = DDCOLORKEY{kKey, kKey};
    RECT dest = c.dest;
    ASSERT_EQ(overlay->UpdateOverlay(nullptr, primary.get(), &dest,
                                     DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE | DDOVER_DDFX, &fx), DD_OK);
    platform::ddraw::WaitForPresentation();
    EXPECT_TRUE(backend_->WaitToSee(10, 10, c.shown)) << std::hex << backend_->At(10, 10);
    EXPECT_EQ(backend_->Taken().lentShows, before.lentShows) << "composed";
    ASSERT_EQ(overlay->UpdateOverlay(nullptr, primary.get(), nullptr, DDOVER_HIDE, nullptr), DD_OK);
    platform::ddraw::WaitForPresentation();
  }
}

}  // namespace
}  // namespace ddtest
