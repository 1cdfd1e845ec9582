// The transition page's live preview on a real screen (Xvfb): what the X server shows in the
// demo's 200 x 150 area while a demo plays, read back pixel by pixel by a watcher thread with a
// connection of its own; closing the sheet and a RandR display change while a demo plays.
// A series of the page lands in the build folder's tests/screenshots (demo-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "options/demo_pictures.h"
#include "options/main_options.h"
#include "options/transition_type.h"
#include "platform/gdi/gdi.h"
#include "platform/gui/gui_desktop.h"
#include "platform/imaging/cximage.h"
#include "platform/user/control_input.h"
#include "platform/user/window_creation.h"
#include "res/builtin_pictures.h"
#include "res/resource_ids.h"
#include "settings/settings.h"
#include "tests/platform_gui/gui_fixture.h"
#include "tests/platform_gui/x_session.h"

namespace gui_test {
namespace {

using Pixels = std::vector<std::uint32_t>;
using namespace std::chrono_literals;

constexpr int kWidth = 200;
constexpr int kHeight = 150;
constexpr int kRing = 3;  // pixels watched around the demo's area
// List indexes of the effects played here.
constexpr int kSlidingFromLeft = 0;
constexpr int kSlidingFromTop = 2;
constexpr int kFadeIn = 4;
constexpr int kClockPointer = 5;
// Under the thread sanitizer the GUI thread and the watcher run so slowly that a demo may end
// between two readings of the screen: there the tests still run every step and check the
// pictures they see, but a missed frame is no failure, and the steps meant for the middle of a
// demo fall back to its end.
#if defined(__SANITIZE_THREAD__)
constexpr bool kFramesWatchable = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kFramesWatchable = false;
#else
constexpr bool kFramesWatchable = true;
#endif
#else
constexpr bool kFramesWatchable = true;
#endif

// Every newly opened page starts on picture 156; the runs lead to the picture after the
// cycle's counter c: 154, 156, 155 for c = 0, 1, 2.
constexpr int kStartPicture = 156;
constexpr int kCycleAfter[3] = {154, 156, 155};

// The built-in picture decoded straight into a 32-bit memory context, as 0x00RRGGBB.
Pixels DecodePicture(int id) {
  const auto bytes = res::FindBuiltinPicture(id);
  CxImage picture;
  if (!picture.Decode(bytes.data(), bytes.size())) return {};
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  picture.Draw(dc, 0, 0);
  platform::gdi::PixelMemory memory;
  Pixels pixels;
  if (platform::gdi::GetDCMemory(dc, memory)) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        std::uint32_t value;
        std::memcpy(&value, memory.bits + memory.pitch * y + x * 4, 4);
        pixels.push_back(value & 0x00FFFFFF);
      }
    }
  }
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return pixels;
}

const Pixels& Picture(int id) {
  static const auto* pictures = new std::map<int, Pixels>{
      {154, DecodePicture(154)}, {155, DecodePicture(155)}, {156, DecodePicture(156)}};
  return pictures->at(id);
}

// The built-in picture the pixels show exactly; 0 for none.
int PictureOf(const Pixels& area) {
  for (int id : {154, 155, 156}) {
    if (area == Picture(id)) return id;
  }
  return 0;
}

// The cross-fade's frame with weight n: every channel (old × n + new × (256 − n)) >> 8.
bool IsFadeFrame(const Pixels& area, const Pixels& from, const Pixels& to, int n) {
  for (std::size_t i = 0; i < area.size(); ++i) {
    std::uint32_t expected = 0;
    for (int shift : {16, 8, 0}) {
      const std::uint32_t a = (from[i] >> shift) & 0xFF, b = (to[i] >> shift) & 0xFF;
      expected |= ((a * n + b * (256 - n)) >> 8) << shift;
    }
    if (area[i] != expected) return false;
  }
  return true;
}

// The weight of the cross-fade frame the pixels show (255, 252, … 3); 0 for none.
int FadeWeightOf(const Pixels& area, const Pixels& from, const Pixels& to) {
  for (int n = 255; n > 0; n -= 3) {
    if (IsFadeFrame(area, from, to, n)) return n;
  }
  return 0;
}

RECT Offset(const RECT& rect, int dx, int dy) {
  return RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

// One reading of the page on the screen, cut into the demo's area and the ring around it.
struct PageShot {
  Pixels page;
  Pixels area;
  Pixels ring;
};

// Where the page and its demo area are on the screen.
struct PageGeometry {
  RECT page{};
  RECT demo{};  // inside `page`

  PageShot Cut(Pixels page) const {
    PageShot shot;
    const int pageWidth = this->page.right - this->page.left;
    const RECT area = Offset(demo, -this->page.left, -this->page.top);
    for (int y = area.top - kRing; y < area.bottom + kRing; ++y) {
      for (int x = area.left - kRing; x < area.right + kRing; ++x) {
        const std::uint32_t pixel = page[static_cast<std::size_t>(y) * pageWidth + x];
        const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
        (inside ? shot.area : shot.ring).push_back(pixel);
      }
    }
    shot.page = std::move(page);
    return shot;
  }
};

// Reads the page again and again on a thread of its own and keeps every reading whose demo
// area differs from the one before (at most 30 s). The thread does not depend on the GUI
// thread, which may be busy with the demo's frames for a whole demo on a slow machine.
class ShotSeries {
 public:
  // What the watcher does (on its own thread, with its own connection) when it first sees the
  // area between two pictures, neither `start` nor `next`: the demo plays.
  using DemoFrameAction = std::function<void(ScreenReader&)>;

  explicit ShotSeries(const PageGeometry& geometry, int start = 0, int next = 0, DemoFrameAction action = nullptr)
      : geometry_(geometry), start_(start), next_(next), action_(std::move(action)), watcher_([this] { Watch(); }) {}
  ~ShotSeries() { Stop(); }

  void Stop() {
    stop_ = true;
    if (watcher_.joinable()) watcher_.join();
  }
  std::vector<PageShot> Shots() const {
    std::lock_guard guard(lock_);
    return shots_;
  }
  Pixels LatestArea() const {
    std::lock_guard guard(lock_);
    return shots_.empty() ? Pixels{} : shots_.back().area;
  }
  std::size_t Count() const {
    std::lock_guard guard(lock_);
    return shots_.size();
  }
  int Readings() const { return readings_.load(); }
  bool ActionDone() const { return actionDone_.load(); }
  // Distinct demo frames (neither picture) seen after the action was done.
  int FramesAfterAction() const { return framesAfterAction_.load(); }

 private:
  bool IsDemoFrame(const Pixels& area) const {
    return !area.empty() && area != Picture(start_) && area != Picture(next_);
  }

  void Watch() {
    ScreenReader reader;
    const auto end = std::chrono::steady_clock::now() + 30s;
    Pixels page;
    while (!stop_ && std::chrono::steady_clock::now() < end) {
      if (reader.Read(geometry_.page, page)) {
        ++readings_;
        PageShot shot = geometry_.Cut(page);
        const bool demoFrame = action_ && IsDemoFrame(shot.area);
        bool added = false;
        {
          std::lock_guard guard(lock_);
          if (shots_.empty() || shots_.back().area != shot.area) {
            shots_.push_back(std::move(shot));
            added = true;
          }
        }
        if (demoFrame && actionDone_ && added) ++framesAfterAction_;
        if (demoFrame && !actionDone_) {
          action_(reader);
          actionDone_ = true;
        }
      }
      std::this_thread::sleep_for(2ms);
    }
  }

  const PageGeometry geometry_;
  const int start_;
  const int next_;
  const DemoFrameAction action_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> actionDone_{false};
  std::atomic<int> framesAfterAction_{0};
  std::atomic<int> readings_{0};
  mutable std::mutex lock_;
  std::vector<PageShot> shots_;  // guarded by lock_
  std::thread watcher_;          // last: starts when everything above exists
};

// The open sheet on its transition page, seen on the screen from the GUI thread.
class TransitionScreen {
 public:
  explicit TransitionScreen(CMainOptions& sheet) : sheet_(sheet), page_(sheet.TransitionPage()) {}

  // Waits until the page is on the screen; false when it does not come.
  bool WaitUntilShown() {
    if (!PumpUntil([&] { return platform::gui::ViewShown(page_.DemoWindow()); }, 5000)) return false;
    platform::gui::PumpEvents(200);
    return platform::gui::ViewScreenRect(page_.Handle(), &geometry_.page) &&
           platform::gui::ViewScreenRect(page_.DemoWindow(), &geometry_.demo);
  }
  const PageGeometry& Geometry() const { return geometry_; }
  CMainOptions& Sheet() { return sheet_; }

  Pixels DemoArea() {
    Pixels area;
    reader_.Read(geometry_.demo, area);
    return area;
  }
  bool WaitForPicture(int id, int milliseconds = 5000) {
    return PumpUntil([&] { return DemoArea() == Picture(id); }, milliseconds);
  }

  // A real click on the list item of an effect.
  void ClickEffect(int index) {
    // The list scrolls the item into view first; the toolkit does that when it next draws.
    HWND list = GetDlgItem(page_.Handle(), res::kTransitionList);
    POINT at{};
    ASSERT_TRUE(PumpUntil([&] { return platform::gui::ViewListItemPoint(list, index, &at); }, 2000))
        << "item " << index << " comes into view";
    platform::gui::PumpEvents(100);
    ASSERT_TRUE(platform::gui::ViewListItemPoint(list, index, &at));
    ClickAt(at.x, at.y);
  }

  // A real click on an effect, then the wait until the worker has begun its run (a run first
  // advances the picture cycle). Answers the picture the run leads to.
  int PlayEffect(int index) {
    const int counter = DemoPictureCounter();
    ClickEffect(index);
    EXPECT_TRUE(PumpUntil([&] { return DemoPictureCounter() != counter; }, 5000)) << "the demo of " << index << " begins";
    return kCycleAfter[counter];
  }

  // The next demo leads to a picture that differs from the start picture: when the cycle stands
  // before 156 (which the area already shows), a slide towards 156 is played first, to its
  // end. Answers the picture the next demo leads to.
  int MakeNextDemoVisible() {
    if (kCycleAfter[DemoPictureCounter()] != kStartPicture) return kCycleAfter[DemoPictureCounter()];
    PlayEffect(kSlidingFromLeft);
    EXPECT_TRUE(WaitForSteadyPicture(kStartPicture)) << "the slide towards 156 ends";
    return kCycleAfter[DemoPictureCounter()];
  }

  // Waits until the area has shown the picture for 400 ms on end (a slide lasts about 200 ms).
  bool WaitForSteadyPicture(int id) {
    auto since = std::chrono::steady_clock::now();
    return PumpUntil([&] {
      const auto now = std::chrono::steady_clock::now();
      if (DemoArea() != Picture(id)) since = now;
      return now - since >= 400ms;
    }, 5000);
  }

 private:
  CMainOptions& sheet_;
  CTransitionType& page_;
  PageGeometry geometry_;
  ScreenReader reader_;
};

// Opens the sheet on its transition page (or on the first page, then turns to the transition
// page) and runs `script` inside its modal run; the script ends by closing the sheet with a real
// click (or the test gives up after 60 s).
bool RunOnTransitionPage(const std::function<void(TransitionScreen&)>& script, bool openOnFirstPage = false) {
  CSettings settings;
  ShowHost host;
  host.window = MakeTestWindow();
  SetScriptAction([&] {
    CMainOptions* sheet = TheOpenOptionsSheet();
    ASSERT_NE(sheet, nullptr);
    if (openOnFirstPage) {
      ASSERT_TRUE(PumpUntil([&] { return platform::gui::ViewShown(sheet->Handle()); }, 5000));
      platform::gui::PumpEvents(200);
      platform::user::ClickTab(sheet->Handle(), res::kSheetTabs, 1);
    }
    TransitionScreen screen(*sheet);
    ASSERT_TRUE(screen.WaitUntilShown()) << "the transition page comes on the screen";
    script(screen);
  });
  // Each script waits at most about 30 s in all (more on a slow sanitizer build).
  GiveUpAfter(host.window, [] {
    ADD_FAILURE() << "the sheet was still open after 60 s";
    if (CMainOptions* open = TheOpenOptionsSheet()) open->EndDialog(IDCANCEL);
  }, 60000);
  PostMessage(host.window, WM_APP, 0, 0);
  const bool accepted = OpenOptionsSheet(settings, host, openOnFirstPage ? 0 : 1);
  DestroyWindow(host.window);
  return accepted;
}

bool SameRing(const std::vector<PageShot>& shots) {
  return std::all_of(shots.begin(), shots.end(), [&](const PageShot& shot) { return shot.ring == shots.front().ring; });
}

TEST_F(GuiTest, ADemoPlaysInTheAreaOfTheTransitionPageAndEndsOnTheNextPicture) {
  RunOnTransitionPage([](TransitionScreen& screen) {
    // The page was hidden when its demo window first painted: shown, it paints again.
    ASSERT_TRUE(screen.WaitForPicture(kStartPicture)) << "the page starts on picture 156";
    const int next = screen.MakeNextDemoVisible();
    ASSERT_EQ(PictureOf(screen.DemoArea()), kStartPicture);
    ShotSeries series(screen.Geometry());
    ASSERT_TRUE(PumpUntil([&] { return series.Count() > 0; }, 2000));
    screen.ClickEffect(kFadeIn);
    ASSERT_TRUE(PumpUntil([&] { return series.LatestArea() == Picture(next); }, 10000))
        << "the demo ends on picture " << next;
    platform::gui::PumpEvents(300);  // nothing changes after the last frame
    series.Stop();
    const std::vector<PageShot> shots = series.Shots();

    // From the start picture through frames of the cross-fade, each a whole frame in place, to
    // the next picture; nothing around the area changes.
    ASSERT_GE(shots.size(), 2u);
    EXPECT_EQ(PictureOf(shots.front().area), kStartPicture);
    EXPECT_EQ(PictureOf(shots.back().area), next);
    std::vector<int> weights;
    for (std::size_t i = 1; i + 1 < shots.size(); ++i) {
      const int weight = FadeWeightOf(shots[i].area, Picture(kStartPicture), Picture(next));
      EXPECT_NE(weight, 0) << "shot " << i << " of " << shots.size() << " is no frame of the cross-fade";
      weights.push_back(weight);
    }
    if (kFramesWatchable) {
      EXPECT_GE(weights.size(), 2u) << "frames seen during the demo (of " << series.Readings() << " readings)";
    }
    EXPECT_TRUE(std::is_sorted(weights.rbegin(), weights.rend()) &&
                std::adjacent_find(weights.begin(), weights.end()) == weights.end())
        << "the frames come in order";
    EXPECT_TRUE(SameRing(shots)) << "the demo draws only inside its 200 x 150 area";
    EXPECT_EQ(PictureOf(shots.front().ring), 0);

    // A series of the page for the eye: the start, three frames spread over the fade, the end.
    const PageGeometry& geometry = screen.Geometry();
    const int pageWidth = geometry.page.right - geometry.page.left;
    const int pageHeight = geometry.page.bottom - geometry.page.top;
    const std::size_t last = shots.size() - 1;
    const std::size_t picks[] = {0, last / 4, last / 2, 3 * last / 4, last};
    for (std::size_t k = 0; k < std::size(picks); ++k) {
      SavePicture("demo-fade-" + std::to_string(k + 1), pageWidth, pageHeight, shots[picks[k]].page);
    }
    std::printf("demo series: %d readings, %zu distinct pictures, fade weights", series.Readings(), shots.size());
    for (int weight : weights) std::printf(" %d", weight);
    std::printf("\n");
    ClickControl(screen.Sheet().Handle(), res::kSheetCancel);
  }, /*openOnFirstPage=*/true);
}

// Closing the sheet while a demo plays (a real click on Cancel as soon as a frame of the demo
// is on the screen): the sheet goes at once from the screen, the demo's threads end (the
// running demo finishes unseen), and nothing waits for ever.
TEST_F(GuiTest, ClosingTheSheetWhileADemoPlaysEndsTheDemoThreads) {
  RECT demoArea{};
  std::atomic<bool> clickedCancel{false};
  std::chrono::steady_clock::time_point clicked;
  RunOnTransitionPage([&](TransitionScreen& screen) {
    ASSERT_TRUE(screen.WaitForPicture(kStartPicture));
    screen.MakeNextDemoVisible();
    const int next = kCycleAfter[DemoPictureCounter()];
    demoArea = screen.Geometry().demo;
    RECT cancel{};
    ASSERT_TRUE(platform::gui::ViewScreenRect(GetDlgItem(screen.Sheet().Handle(), res::kSheetCancel), &cancel));
    ShotSeries series(screen.Geometry(), kStartPicture, next, [&](ScreenReader& reader) {
      clicked = std::chrono::steady_clock::now();
      reader.Click(Middle(cancel).x, Middle(cancel).y);
      clickedCancel = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return series.Count() > 0; }, 2000));
    screen.PlayEffect(kClockPointer);
    // The click ends the sheet's modal run from here on.
    const bool seen = PumpUntil([&] { return series.ActionDone(); }, 10000);
    if (kFramesWatchable) {
      EXPECT_TRUE(seen) << "a frame of the demo came on the screen";
    }
    series.Stop();
    if (!series.ActionDone()) {
      clicked = std::chrono::steady_clock::now();
      ClickControl(screen.Sheet().Handle(), res::kSheetCancel);
      clickedCancel = true;
    }
    // Seen once on a loaded machine, after the previous test's sheet: the toolkit took the real
    // click on Cancel as no click. Then one more click follows, and the run says so.
    if (!PumpUntil([&] { return platform::user::IsDialogEnded(screen.Sheet().Handle()); }, 5000)) {
      std::printf("the click on Cancel was not taken as a click; clicking again\n");
      ClickControl(screen.Sheet().Handle(), res::kSheetCancel);
    }
  });
  ASSERT_TRUE(clickedCancel.load());
  const auto closedAfter = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clicked);
  const bool demoStillRuns = PostThreadMessage(DemoWorkerThreadId(), WM_NULL, 0, 0) != FALSE;
  std::printf("the sheet's modal run returned %lld ms after the click on Cancel; the demo's threads were %s\n",
              static_cast<long long>(closedAfter.count()), demoStillRuns ? "still running" : "gone");
  // Both threads are gone: their queues take no message any more.
  EXPECT_TRUE(PumpUntil([] { return !PostThreadMessage(DemoWorkerThreadId(), WM_NULL, 0, 0) &&
                                    !PostThreadMessage(DemoControllerThreadId(), WM_NULL, 0, 0); }, 5000));
  // The screen no longer shows the sheet where the demo was: one even colour, no picture.
  ScreenReader reader;
  Pixels area;
  EXPECT_TRUE(PumpUntil([&] {
    return reader.Read(demoArea, area) && std::all_of(area.begin(), area.end(), [&](std::uint32_t pixel) {
             return pixel == area.front();
           });
  }, 3000));
}

// A display change (a RandR mode change of the X server) while a demo plays: the demo stops,
// the window's new buffers show the start picture, and the next demo plays on them.
TEST_F(GuiTest, ADisplayChangeWhileADemoPlaysRebuildsAndTheNextDemoPlays) {
  if (RunOnDisplay({"xrandr", "--version"}) != 0) GTEST_SKIP() << "xrandr is not installed";
  // A smaller mode the server can switch to; it may exist already from an earlier run.
  RunOnDisplay({"xrandr", "--newmode", "1000x740_demo", "50", "1000", "1010", "1020", "1030", "740", "750", "760",
                "770"});
  RunOnDisplay({"xrandr", "--addmode", "screen", "1000x740_demo"});
  std::atomic<bool> changed{false};
  RunOnTransitionPage([&](TransitionScreen& screen) {
    ASSERT_TRUE(screen.WaitForPicture(kStartPicture));
    screen.MakeNextDemoVisible();
    int next = kCycleAfter[DemoPictureCounter()];
    {
      // The mode changes as soon as a frame of the demo is on the screen.
      ShotSeries series(screen.Geometry(), kStartPicture, next, [&](ScreenReader&) {
        changed = RunOnDisplay({"xrandr", "--output", "screen", "--mode", "1000x740_demo"}) == 0;
      });
      ASSERT_TRUE(PumpUntil([&] { return series.Count() > 0; }, 2000));
      screen.PlayEffect(kClockPointer);
      const bool seen = PumpUntil([&] { return series.ActionDone(); }, 10000);
      if (kFramesWatchable) {
        EXPECT_TRUE(seen) << "a frame of the demo came on the screen";
      }
      if (!seen) {
        series.Stop();
        if (!series.ActionDone()) changed = RunOnDisplay({"xrandr", "--output", "screen", "--mode", "1000x740_demo"}) == 0;
      }
      ASSERT_TRUE(changed.load()) << "xrandr switched the mode";
      EXPECT_TRUE(screen.WaitForPicture(kStartPicture)) << "the rebuilt window shows the start picture";
      std::printf("demo frames seen after the mode change: %d\n", series.FramesAfterAction());
    }
    Screenshot("demo-after-display-change");

    screen.MakeNextDemoVisible();
    next = screen.PlayEffect(kSlidingFromTop);
    EXPECT_TRUE(screen.WaitForPicture(next)) << "the next demo plays on the new buffers and ends on " << next;
    ClickControl(screen.Sheet().Handle(), res::kSheetCancel);
  });
  if (changed) {
    EXPECT_EQ(RunOnDisplay({"xrandr", "--output", "screen", "--mode", "1024x768"}), 0);
  }
  platform::gui::PumpEvents(500);
}

}  // namespace
}  // namespace gui_test
