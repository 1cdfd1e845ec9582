// What every desktop backend must show, one table of behaviours run against each backend built
// in (the X11 desktop on a private Xvfb, skipped where Xvfb is missing; the Wayland desktop on a
// private headless sway, skipped where sway is missing). Each case runs on a
// platform process made on the desktop under test, as the program would, and checks what the
// platform's users see: the window system's answers and the screen's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ddraw/present_backend.h"
#include "platform/user/system_params.h"
#include "platform/user/user.h"
#include "tests/desktop_conformance/desktop_under_test.h"
#include "tests/support/screen_images.h"
#include "tests/support/test_platform.h"

namespace conformance {
namespace {

using platform::desktop::DesktopBackend;
using platform::desktop::DesktopInput;
using platform::desktop::DisplayMode;
using platform::desktop::XrgbImage;
using testsupport::Fill;
using testsupport::Solid;

bool WaitFor(const std::function<bool()>& condition, int limitMs = 6000) {
  return testsupport::WaitFor(condition, limitMs, 10);
}

constexpr RECT kWhole{0, 0, kScreenWidth, kScreenHeight};
constexpr std::uint32_t kGreen = 0x20A040;
constexpr std::uint32_t kRed = 0xC81E14;
constexpr std::uint32_t kBlue = 0x1040D0;

// Frames reach the screen, and of a frame only the rectangles said to have changed: a change
// outside them stays unseen until a frame names it.
void FramesAndChangedRectangles(DesktopUnderTest& desktop) {
  platform::ddraw::WaitForPresentation();  // the adapter painted the desktop and rests
  auto presenter = desktop.Backend()->Presenter();
  XrgbImage frame = Solid(kScreenWidth, kScreenHeight, kGreen);
  presenter->Present({kWhole}, frame);
  ASSERT_TRUE(WaitFor([&] { return desktop.PixelOnScreen(5, 5) == kGreen; })) << std::hex << desktop.PixelOnScreen(5, 5);
  const RECT changed{10, 10, 40, 30};
  const RECT unnamed{100, 100, 120, 120};
  Fill(frame, changed, kRed);
  Fill(frame, unnamed, kBlue);
  presenter->Present({changed}, frame);
  ASSERT_TRUE(WaitFor([&] { return desktop.PixelOnScreen(20, 20) == kRed; }));
  EXPECT_EQ(desktop.PixelOnScreen(110, 110), kGreen) << "a pixel outside the changed rectangles was sent";
  EXPECT_EQ(desktop.PixelOnScreen(45, 20), kGreen);
  presenter->Present({unnamed}, frame);
  EXPECT_TRUE(WaitFor([&] { return desktop.PixelOnScreen(110, 110) == kBlue; }));
  // A backend that composes in its own memory shows what was composed there, the same way.
  const bool composes = presenter->ComposeInto(kScreenWidth, kScreenHeight, [&](const platform::desktop::FrameTarget& target) {
    for (int y = changed.top; y < changed.bottom; ++y) {
      std::fill_n(target.pixels + y * target.stride + changed.left, changed.right - changed.left, kBlue);
    }
  });
  if (composes) {
    presenter->ShowComposed({changed});
    EXPECT_TRUE(WaitFor([&] { return desktop.PixelOnScreen(20, 20) == kBlue; }));
  }
}

// A new display mode is announced to every listener, and the window system answers it.
void ModeChanges(DesktopUnderTest& desktop) {
  std::mutex lock;
  std::vector<DisplayMode> heard;  // under lock
  auto subscription = desktop.Backend()->OnModeChange([&](const DisplayMode& mode) {
    std::lock_guard guard(lock);
    heard.push_back(mode);
  });
  auto second = desktop.Backend()->OnModeChange([&](const DisplayMode&) {});
  if (!desktop.ChangeModeAsTheUser(200, 160)) GTEST_SKIP() << "this desktop's mode cannot be changed here";
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard guard(lock);
    return !heard.empty() && heard.back().width == 200 && heard.back().height == 160;
  }));
  EXPECT_EQ(desktop.Backend()->CurrentMode().width, 200);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 200);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 160);
  const auto outputs = desktop.Backend()->Outputs();
  ASSERT_FALSE(outputs.empty());
  EXPECT_EQ(outputs.front().area.right, 200);
  EXPECT_EQ(outputs.front().area.bottom, 160);
}

// The desktop colour is kept, told to its listeners, answered by the window system and shown;
// a panel's work area is told and answered.
void ColourAndWorkArea(DesktopUnderTest& desktop) {
  std::atomic<COLORREF> heardColour{0xFFFFFFFF};
  auto colourSubscription = desktop.Backend()->OnColourChange([&](COLORREF colour) { heardColour = colour; });
  const COLORREF colour = RGB(0xC8, 0x1E, 0x14);  // kRed as 0x00BBGGRR
  desktop.Backend()->SetBackgroundColour(colour);
  EXPECT_TRUE(WaitFor([&] { return heardColour.load() == colour; }));
  EXPECT_EQ(desktop.Backend()->BackgroundColour(), colour);
  EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), colour);
  EXPECT_TRUE(WaitFor([&] { return desktop.PixelOnScreen(160, 120) == kRed; })) << std::hex << desktop.PixelOnScreen(160, 120);
  if (!desktop.LearnsTheWorkArea()) return;

  std::mutex lock;
  std::vector<RECT> heardAreas;  // under lock
  auto areaSubscription = desktop.Backend()->OnWorkAreaChange([&](const RECT& area) {
    std::lock_guard guard(lock);
    heardAreas.push_back(area);
  });
  const RECT area{0, 0, kScreenWidth, kScreenHeight - 24};
  desktop.SetWorkAreaAsAPanel(area);
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard guard(lock);
    return !heardAreas.empty() && heardAreas.back().bottom == area.bottom;
  }));
  RECT answered{};
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &answered, 0));
  EXPECT_EQ(answered.bottom, area.bottom);
  EXPECT_EQ(answered.right, area.right);
}

// Input over the bare desktop reaches every listener, with its place.
void InputToListeners(DesktopUnderTest& desktop) {
  std::mutex lock;
  std::vector<DesktopInput> first;  // under lock
  std::atomic<int> secondWheels{0};
  auto one = desktop.Backend()->OnInput([&](const DesktopInput& input) {
    std::lock_guard guard(lock);
    first.push_back(input);
  });
  auto two = desktop.Backend()->OnInput([&](const DesktopInput& input) {
    if (input.kind == DesktopInput::Kind::Wheel) ++secondWheels;
  });
  const auto wheelHeard = [&] {
    std::lock_guard guard(lock);
    return std::any_of(first.begin(), first.end(), [](const DesktopInput& input) {
      return input.kind == DesktopInput::Kind::Wheel;
    });
  };
  // The X11 desktop starts listening on its own thread: the first notch may come before it.
  for (int attempt = 0; attempt < 5 && !wheelHeard(); ++attempt) {
    desktop.TurnWheelTowardsTheUser(POINT{40, 50});
    WaitFor(wheelHeard, 1000);
  }
  ASSERT_TRUE(wheelHeard());
  std::lock_guard guard(lock);
  const auto wheel = std::find_if(first.begin(), first.end(), [](const DesktopInput& input) {
    return input.kind == DesktopInput::Kind::Wheel;
  });
  EXPECT_EQ(wheel->wheelDelta, -120);
  EXPECT_EQ(wheel->at.x, 40);
  EXPECT_EQ(wheel->at.y, 50);
  EXPECT_GE(secondWheels.load(), 1);
}

// Memory lent for a surface of the screen's size comes zeroed, is shown as the screen, and is
// taken back when the surface lets it go: frames come by copy again. A desktop that lends no
// memory answers null for every size, and the copy serves alone.
void LentMemory(DesktopUnderTest& desktop) {
  platform::ddraw::WaitForPresentation();
  auto presenter = desktop.Backend()->Presenter();
  std::shared_ptr<platform::desktop::LentScreen> lent = presenter->LendScreen(kScreenWidth, kScreenHeight);
  if (!lent) return;
  ASSERT_EQ(lent->width(), kScreenWidth);
  ASSERT_EQ(lent->height(), kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(lent->bits() + static_cast<long>(y) * lent->pitch());
    ASSERT_TRUE(std::all_of(row, row + kScreenWidth, [](std::uint32_t pixel) { return (pixel & 0xFFFFFF) == 0; }))
        << "row " << y << " of lent memory was not zeroed";
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(lent->bits() + static_cast<long>(y) * lent->pitch());
    std::fill_n(row, kScreenWidth, kBlue);
  }
  ASSERT_TRUE(presenter->CanShowLent(*lent));
  presenter->ShowLent(lent, {kWhole});
  ASSERT_TRUE(WaitFor([&] { return desktop.PixelOnScreen(200, 200) == kBlue; }));
  lent.reset();  // taken back
  presenter->Present({kWhole}, Solid(kScreenWidth, kScreenHeight, kGreen));
  EXPECT_TRUE(WaitFor([&] { return desktop.PixelOnScreen(200, 200) == kGreen; }));
  std::shared_ptr<platform::desktop::LentScreen> again = presenter->LendScreen(kScreenWidth, kScreenHeight);
  EXPECT_NE(again, nullptr) << "memory taken back can be lent again";
}

// When the program leaves, the desktop shows its colour, not the last frame.
void LeavesWithTheColour(DesktopUnderTest& desktop) {
  desktop.Backend()->SetBackgroundColour(RGB(0x10, 0x40, 0xD0));  // kBlue
  platform::ddraw::WaitForPresentation();
  desktop.Backend()->Presenter()->Present({kWhole}, Solid(kScreenWidth, kScreenHeight, kGreen));
  ASSERT_TRUE(WaitFor([&] { return desktop.PixelOnScreen(60, 60) == kGreen; }));
  tests::RunPlatformOn(nullptr);  // the program ends with its platform process
  desktop.EndBackend();
  if (!desktop.KeepsTheColourAfterTheProgram()) {
    EXPECT_TRUE(WaitFor([&] { return desktop.PixelOnScreen(60, 60) != kGreen; })) << "the last frame stayed";
    return;
  }
  EXPECT_TRUE(WaitFor([&] { return desktop.PixelOnScreen(60, 60) == kBlue; })) << std::hex << desktop.PixelOnScreen(60, 60);
}

struct Behaviour {
  const char* name;
  void (*check)(DesktopUnderTest&);
};

constexpr Behaviour kBehaviours[] = {
    {"FramesAndChangedRectangles", FramesAndChangedRectangles},
    {"ModeChanges", ModeChanges},
    {"ColourAndWorkArea", ColourAndWorkArea},
    {"InputToListeners", InputToListeners},
    {"LentMemory", LentMemory},
    {"LeavesWithTheColour", LeavesWithTheColour},
};

constexpr DesktopKind kDesktops[] = {
    {"Virtual", MakeVirtualDesktop},
    {"X11", MakeX11Desktop},
    {"Wayland", MakeWaylandDesktop},
};

class Conformance : public ::testing::TestWithParam<std::tuple<DesktopKind, Behaviour>> {
 protected:
  void TearDown() override { tests::RunPlatformOn(nullptr); }
};

TEST_P(Conformance, Shows) {
  const auto& [kind, behaviour] = GetParam();
  std::unique_ptr<DesktopUnderTest> desktop = kind.make();
  if (!desktop->Backend()) GTEST_SKIP() << "the " << kind.name << " desktop cannot run here";
  tests::RunPlatformOn(desktop->SharedBackend());
  behaviour.check(*desktop);
  tests::RunPlatformOn(nullptr);  // before the desktop goes
}

INSTANTIATE_TEST_SUITE_P(EveryDesktop, Conformance,
                         ::testing::Combine(::testing::ValuesIn(kDesktops), ::testing::ValuesIn(kBehaviours)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace conformance
