// A shown overlay's front buffer that stays locked (as a fade or a fog keeps it from its first
// frame to its last) still reaches the visible screen at every vertical blank: only the rows
// that changed are sent, and nothing while nothing changes.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/virtual/virtual_screen.h"
#include "tests/platform_ddraw/ddraw_fixture.h"

namespace ddtest {
namespace {

using namespace std::chrono_literals;
using platform::ddraw::CaptureVisibleScreen;
using platform::ddraw::WaitForPresentation;

// Keeps the colour of one pixel in every frame sent, and the rectangles of each presentation.
class RecordingBackend final : public platform::ddraw::PresentBackend {
 public:
  explicit RecordingBackend(int x, int y) : x_(x), y_(y) {}
  void Present(const std::vector<RECT>& region, const platform::ddraw::XrgbImage& screen) override {
    std::lock_guard guard(lock_);
    seen_.insert(screen.At(x_, y_));
    regions_.push_back(region);
    presented_.notify_all();
  }
  // Waits (at most two seconds) until a frame showed the colour at the pixel.
  bool WaitToSee(std::uint32_t colour) {
    std::unique_lock lock(lock_);
    return presented_.wait_for(lock, 2s, [&] { return seen_.count(colour) > 0; });
  }
  std::vector<std::vector<RECT>> Regions() {
    std::lock_guard guard(lock_);
    return regions_;
  }
  void Clear() {
    std::lock_guard guard(lock_);
    regions_.clear();
  }

 private:
  const int x_, y_;
  std::mutex lock_;
  std::condition_variable presented_;
  std::set<std::uint32_t> seen_;
  std::vector<std::vector<RECT>> regions_;
};

class LockedFrontTest : public DirectDrawFixture {
 protected:
  void SetUp() override {
    DirectDrawFixture::SetUp();
    backend_ = std::make_shared<RecordingBackend>(20, 15);
    platform::ddraw::SetPresentBackend(backend_);
  }
  void TearDown() override {
    platform::ddraw::SetPresentBackend(platform::virtual_desktop::TheVirtualScreen());
    DirectDrawFixture::TearDown();
  }
  std::shared_ptr<RecordingBackend> backend_;
};

void WriteAll(const DDSURFACEDESC2& locked, std::uint32_t value) {
  auto* bits = static_cast<std::uint8_t*>(locked.lpSurface);
  for (DWORD y = 0; y < locked.dwHeight; ++y) {
    for (DWORD x = 0; x < locked.dwWidth; ++x) std::memcpy(bits + y * locked.lPitch + x * 4, &value, 4);
  }
}

TEST_F(LockedFrontTest, EveryFrameWrittenIntoALockedFrontBufferIsShown) {
  Surface primary = Primary();
  Surface overlay = Overlay(SurfaceFormat::Xrgb8888, 1);
  PaintAll(overlay.get(), 0);
  ASSERT_EQ(overlay->UpdateOverlay(nullptr, primary.get(), nullptr, DDOVER_SHOW, nullptr), DD_OK);
  ASSERT_TRUE(backend_->WaitToSee(0));

  DDSURFACEDESC2 locked = EmptyDesc();
  ASSERT_EQ(overlay->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
  for (std::uint32_t level : {0x202020u, 0x606060u, 0xA0A0A0u, 0xE0E0E0u}) {
    WriteAll(locked, level);
    EXPECT_TRUE(backend_->WaitToSee(level)) << std::hex << level << " never reached the screen";
  }
  EXPECT_EQ(CaptureVisibleScreen().At(3, 3), 0xE0E0E0u) << "the visible screen while the lock is held";
  WriteAll(locked, 0xFFFFFF);
  ASSERT_EQ(overlay->Unlock(nullptr), DD_OK);
  EXPECT_TRUE(backend_->WaitToSee(0xFFFFFF));
}

TEST_F(LockedFrontTest, OnlyChangedRowsAreSentAndNothingWhileNothingChanges) {
  Surface primary = Primary();
  Surface overlay = Overlay(SurfaceFormat::Yuy2, 0);
  ASSERT_EQ(overlay->UpdateOverlay(nullptr, primary.get(), nullptr, DDOVER_SHOW, nullptr), DD_OK);
  DDSURFACEDESC2 locked = EmptyDesc();
  ASSERT_EQ(overlay->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
  std::this_thread::sleep_for(100ms);  // the first look at the locked buffer is sent
  WaitForPresentation();
  backend_->Clear();
  std::this_thread::sleep_for(100ms);  // six vertical blanks with nothing written
  EXPECT_TRUE(backend_->Regions().empty());

  // Pixels 21 and 22 of row 15: pairs 10 and 11, so pixels 20 to 23 are sent.
  auto* row = static_cast<std::uint8_t*>(locked.lpSurface) + 15 * locked.lPitch;
  const std::uint8_t white[4] = {235, 128, 235, 128};
  std::memcpy(row + 10 * 4, white, 4);
  std::memcpy(row + 11 * 4, white, 4);
  EXPECT_TRUE(backend_->WaitToSee(0xFFFFFF));
  const auto regions = backend_->Regions();
  ASSERT_FALSE(regions.empty());
  ASSERT_EQ(regions.front().size(), 1u);
  const RECT sent = regions.front()[0];
  EXPECT_EQ(sent.left, 20);
  EXPECT_EQ(sent.top, 15);
  EXPECT_EQ(sent.right, 24);
  EXPECT_EQ(sent.bottom, 16);
  ASSERT_EQ(overlay->Unlock(nullptr), DD_OK);
}

}  // namespace
}  // namespace ddtest
