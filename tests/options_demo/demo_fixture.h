// Test scenes of the transition preview: a runner on two 200 x 150 buffers painted with known
// pictures (for running effects directly), and a whole demo window on a page with its threads.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "options/demo_dialog.h"
#include "options/demo_threads.h"
#include "options/demo_transition.h"
#include "platform/ddraw/driver_profile.h"
#include "platform/ddraw/present_backend.h"
#include "platform/user/window.h"

namespace demo_test {

// Sleeps of the effects pass this much faster.
constexpr double kTestTimeScale = 0.01;

// Raw pixel values of a 200 x 150 buffer, row after row.
using Pixels = std::vector<std::uint32_t>;

// The old picture has the tag 0x80, the new one 0x40: on 32-bit displays a pixel is
// tag << 16 | x << 8 | y; on 16-bit displays (tag << 8) ^ (x << 5) ^ y.
std::uint32_t OldPixel(int bitsPerPixel, int x, int y);
std::uint32_t NewPixel(int bitsPerPixel, int x, int y);

// Counts of what the runner made visible, and hooks on the frames.
class FrameLog {
 public:
  void Attach(CDemoTransition& runner);
  int Steps() const { return steps_.load(); }
  int Finals() const { return finals_.load(); }
  // The step frames of each effect that has made its final copy, in order.
  std::vector<int> StepsPerRun() const;
  // Called on the drawing thread after step frame n (1-based, counted over all runs).
  void OnStep(std::function<void(int n)> hook);
  // Called on the drawing thread after the final copy of run n (1-based).
  void OnFinal(std::function<void(int n)> hook);

 private:
  std::atomic<int> steps_{0};
  std::atomic<int> finals_{0};
  mutable std::mutex lock_;
  int stepsInRun_ = 0;                // guarded by lock_
  std::vector<int> stepsPerRun_;      // guarded by lock_
  std::function<void(int)> onStep_;   // guarded by lock_
  std::function<void(int)> onFinal_;  // guarded by lock_
};

// The display, the desktop and the time scale as the demo tests want them; back to the
// defaults afterwards.
class DemoDisplay {
 public:
  explicit DemoDisplay(int bitsPerPixel = 32,
                       platform::ddraw::SixteenBitLayout layout = platform::ddraw::SixteenBitLayout::Rgb565,
                       std::uint64_t videoMemoryBytes = std::uint64_t{256} << 20);
  ~DemoDisplay();
};

// A runner on two buffers holding the old and the new picture, with a window of the test
// thread to invalidate.
class DemoBuffers {
 public:
  explicit DemoBuffers(int bitsPerPixel = 32);
  ~DemoBuffers();

  CDemoTransition& Runner() { return *runner_; }
  FrameLog& Frames() { return frames_; }
  int BitsPerPixel() const { return bitsPerPixel_; }

  Pixels Shown() const;
  Pixels NextPicture() const;
  Pixels OldPicture() const;
  Pixels NewPicture() const;

 private:
  int bitsPerPixel_;
  HWND window_ = nullptr;
  std::shared_ptr<CDirectDraw> device_;
  std::shared_ptr<CNativeSurface> shown_;
  std::shared_ptr<CNativeSurface> next_;
  std::unique_ptr<CDemoTransition> runner_;
  FrameLog frames_;
};

// Reads a surface's raw pixel values.
Pixels ReadPixels(CSurface& surface);

// A page (a top-level window of the test thread) holding the demo window, its runner and its
// threads, as the transition page makes them.
class DemoPage {
 public:
  DemoPage();
  ~DemoPage();

  CDemoDlg& Dialog() { return *dialog_; }
  HWND PageWindow() const { return page_.Handle(); }
  CDemoTransition& Runner() { return *runner_; }
  FrameLog& Frames() { return frames_; }
  const DemoThreads& Threads() const { return threads_; }

  // A selection change of the page's list.
  void Select(int index);
  // What the page does when it is destroyed: the demo threads are told to end and the windows
  // go; the runner is left to the threads.
  void Close();

  // Runs the test thread's messages until the condition holds (at most `limit`, real time).
  bool PumpUntil(const std::function<bool()>& condition,
                 std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  // The demo window's pixels after every pending paint (0x00RRGGBB).
  platform::ddraw::XrgbImage WindowPixels();

 private:
  class Page : public platform::user::Window {};
  Page page_;
  std::unique_ptr<CDemoDlg> dialog_;
  std::shared_ptr<CDemoTransition> runner_;
  DemoThreads threads_;
  FrameLog frames_;
};

// Which built-in picture (154, 155, 156) the image shows exactly; 0 for none.
int PictureShown(const platform::ddraw::XrgbImage& image);
// Which built-in picture the raw 32-bit pixels of a buffer show exactly; 0 for none.
int PictureInBuffer(const Pixels& pixels);
// The three pictures in the order the picture cycle leads to them from its counter:
// the picture after counter c is kCycleAfter[c].
constexpr int kCycleAfter[3] = {154, 156, 155};

}  // namespace demo_test
