// The runner of the transition preview: one per transition page. It runs one demo at a time on
// the demo's worker thread: the next built-in picture into the next-picture buffer, then the
// effect of the requested list index from the shown buffer to it.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "display/direct_draw.h"
#include "display/native_surface.h"
#include "platform/wintypes.h"
#include "transitions/effect_pace.h"

enum DemoState : std::int32_t { DEMO_IDLE = 0, DEMO_RUNNING = 1, DEMO_STOP = 3 };

constexpr int kDemoWidth = 200;
constexpr int kDemoHeight = 150;
constexpr std::int32_t kDemoStep = 3;
constexpr int kDemoEffectCount = 36;
// Off-screen buffers of the demo: DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY.
constexpr DWORD kDemoBufferCaps = 0x4040;

// What a frame hook hears: a frame of an effect, or the final copy of the whole new picture.
enum class DemoFrame { Step, Final };

class CDemoTransition {
 public:
  CDemoTransition(std::shared_ptr<CNativeSurface> nextPicture, std::shared_ptr<CNativeSurface> shown, HWND window,
                  std::shared_ptr<CDirectDraw> device, std::uint32_t width, std::uint32_t height,
                  const RECT& windowRect, std::int32_t step, std::int32_t state);
  virtual ~CDemoTransition();
  CDemoTransition(const CDemoTransition&) = delete;
  CDemoTransition& operator=(const CDemoTransition&) = delete;

  // The effect "Sliding from Left" (list index 0).
  virtual bool SlidingFromLeft();

  // One demo (worker thread): advances the picture cycle and draws that picture into the
  // next-picture buffer, then runs the effect of `index` (0 to 35), or for -1 shows the new
  // picture at once; any other index only loads the picture. False when the picture could not
  // be loaded or the effect failed.
  bool RunDemo(int index);
  // The effect of `index` alone, on the buffers as they are (no picture is loaded, the state is
  // left as it is).
  bool RunEffect(int index);

  // ---- What the effects use while a demo runs. ----
  CNativeSurface& NextPicture() { return *nextPicture_; }
  CNativeSurface& Shown() { return *shown_; }
  CDirectDraw& Device() { return *device_; }
  HWND Window() const { return window_; }
  int Width() const { return static_cast<int>(width_); }
  int Height() const { return static_cast<int>(height_); }
  std::int32_t Step() const { return step_; }
  const RECT& WindowRect() const { return windowRect_; }
  bool StopRequested() const { return state.load() == DEMO_STOP; }
  // Makes a frame visible: invalidates the demo window.
  void ShowFrame();
  // The whole new picture into the shown buffer at (0, 0), then visible.
  void FinalCopy();

  // ---- The display-change rebuild. ----
  // Stops a running demo (it jumps to its new picture) and waits until no demo draws, at most
  // `limit` (real time); while the returned lock is held none starts. The lock is not held when
  // the demo did not end in time.
  std::unique_lock<std::mutex> StopAndHoldDrawing(std::chrono::milliseconds limit);
  // Points the runner at new buffers; only with the lock of StopAndHoldDrawing.
  void ReplaceBuffers(std::shared_ptr<CNativeSurface> nextPicture, std::shared_ptr<CNativeSurface> shown,
                      const std::unique_lock<std::mutex>& hold);

  // ---- The preview's pace under a transition time. ----
  // Tenths of a second every preview lasts at most; 0 (the default): each at its own pace. Any
  // thread; a demo takes the value when it starts.
  void SetTransitionTime(DWORD tenths) { transitionTime_.store(tenths); }
  // Where a frame of an effect ends, before its sleep of `sleepMs`: true when this frame is
  // shown (made visible, then the sleep); false when it goes with the next one. Worker thread.
  bool FrameShown(DWORD sleepMs);

  // Called on the drawing thread each time a frame is made visible (tests watch the frames).
  using FrameHook = std::function<void(DemoFrame)>;
  void SetFrameHook(FrameHook hook);

  // DEMO_IDLE, DEMO_RUNNING or DEMO_STOP: the worker sets RUNNING and IDLE, the controller sets
  // STOP; effects read it once per frame.
  std::atomic<std::int32_t> state;
  // The list index the page requested last (the demo does not read it).
  std::atomic<std::int32_t> currentIndex{0};

 private:
  bool RunEffectHeld(int index);
  void CallFrameHook(DemoFrame frame);

  // An effect's frames at its own pace and their sleeps in all (each at least 1 ms).
  struct DesignFrames {
    long long frames = 0;
    long long sleepMs = 0;
  };
  // The pace of the effect of `index` under the transition time, if one is set.
  void PlanPace(int index);
  // Runs the effect on a copy of the shown buffer, nothing made visible and no sleeps, counting
  // its frames. Empty when no copy could be made or a stop cut the run short.
  std::optional<DesignFrames> CountDesignFrames(int index);

  // The buffers and the device are shared with the demo window, so that a demo still running
  // when the window goes finishes on surfaces that exist. Guarded by drawLock_.
  std::shared_ptr<CNativeSurface> nextPicture_;
  std::shared_ptr<CNativeSurface> shown_;
  const HWND window_;
  const std::shared_ptr<CDirectDraw> device_;
  const std::uint32_t width_;
  const std::uint32_t height_;
  const RECT windowRect_;  // kept, not used by the effects
  const std::int32_t step_;

  std::mutex drawLock_;  // held while a demo loads and draws, and while the buffers are replaced
  std::mutex hookLock_;
  FrameHook frameHook_;  // guarded by hookLock_

  std::atomic<DWORD> transitionTime_{0};
  // The worker's alone (under drawLock_): a counting run, the pace of the running effect, and
  // the frames of every effect once counted (they do not change with the pictures).
  bool counting_ = false;
  DesignFrames counted_;
  std::optional<transitions::PacedSteps> pace_;
  std::array<std::optional<DesignFrames>, kDemoEffectCount> designFrames_;
};
