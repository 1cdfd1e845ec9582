/*
 * Runs a preview effect from the shown surface to the next picture and fits its length to the
 * transition time. RunDemo loads the picture, marks the state as running and passes the index to
 * RunEffectHeld, which plans the pace, runs the effect and drops the pace again. While it draws,
 * the effect calls back into FrameShown, ShowFrame and FinalCopy. Drawing and replacing the
 * buffers both need drawLock_; the atomic state carries a stop request to a running effect without
 * it.
 */
#include "options/demo_transition.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "options/demo_effect_frame.h"
#include "options/demo_effects.h"
#include "options/demo_pictures.h"
#include "platform/user/paint.h"

CDemoTransition::CDemoTransition(std::shared_ptr<CNativeSurface> nextPicture, std::shared_ptr<CNativeSurface> shown,
                                 HWND window, std::shared_ptr<CDirectDraw> device, std::uint32_t width,
                                 std::uint32_t height, const RECT& windowRect, std::int32_t step, std::int32_t state)
    : state(state),
      nextPicture_(std::move(nextPicture)),
      shown_(std::move(shown)),
      window_(window),
      device_(std::move(device)),
      width_(width),
      height_(height),
      windowRect_(windowRect),
      step_(step) {}

CDemoTransition::~CDemoTransition() = default;

bool CDemoTransition::RunDemo(int index) {
  std::lock_guard hold(drawLock_);
  try {
    DrawDemoPicture(NextDemoPicture(), *nextPicture_);
  } catch (...) {
    return false;
  }
  // Set after the picture has loaded, so a failed load leaves the state as it was.
  state.store(DEMO_RUNNING);
  bool result = false;
  if (index >= 0 && index < kDemoEffectCount) {
    result = RunEffectHeld(index);
  } else if (index == -1) {
    try {
      result = shown_->BltFast(0, 0, nextPicture_.get(), 0, 0, Width(), Height(), DDBLTFAST_WAIT);
      if (result) ShowFrame();
    } catch (...) {
      result = false;
    }
  }
  state.store(DEMO_IDLE);
  return result;
}

bool CDemoTransition::RunEffect(int index) {
  std::lock_guard hold(drawLock_);
  return RunEffectHeld(index);
}

// The caller holds drawLock_. That mutex is not recursive, so RunDemo comes here and not through
// RunEffect, which would lock it again.
bool CDemoTransition::RunEffectHeld(int index) {
  PlanPace(index);
  bool result = false;
  if (index == 0) {
    result = SlidingFromLeft();
  } else if (DemoEffect effect = DemoEffectAt(index)) {
    result = effect(*this);
  }
  pace_.reset();
  return result;
}

// A counting run answers false for each frame, and a sleep of 0 counts as 1 ms. With no pace
// planned, each frame is shown.
bool CDemoTransition::FrameShown(DWORD sleepMs) {
  if (counting_) {
    ++counted_.frames;
    counted_.sleepMs += std::max<DWORD>(sleepMs, 1);
    return false;
  }
  return pace_ ? pace_->Next() : true;
}

void CDemoTransition::PlanPace(int index) {
  pace_.reset();
  const long long targetMs = static_cast<long long>(transitionTime_.load()) * 100;
  if (targetMs <= 0 || index < 0 || index >= kDemoEffectCount) return;
  std::optional<DesignFrames>& design = designFrames_[static_cast<std::size_t>(index)];
  if (!design) design = CountDesignFrames(index);
  // With 30 tenths the target is 3000 ms: an effect of 100 frames that sleeps 6000 ms gets 100 *
  // 3000 / 6000 = 50 frames. One that sleeps 2500 ms already fits and is not stretched.
  if (!design || design->sleepMs <= targetMs || design->frames <= 0) return;
  // As many frames as fit: the design's frames in the share of their sleeps that the time allows.
  const long long frames = design->frames * targetMs / design->sleepMs;
  pace_.emplace(transitions::EffectPace(design->frames, frames));
}

std::optional<CDemoTransition::DesignFrames> CDemoTransition::CountDesignFrames(int index) {
  constexpr DWORD kDescFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  auto scratch = std::make_shared<CNativeSurface>(device_->Interface(), Width(), Height(), kDemoBufferCaps, kDescFlags);
  if (scratch->Failed()) return std::nullopt;
  scratch->BltFast(0, 0, shown_.get(), 0, 0, Width(), Height(), DDBLTFAST_WAIT);
  // The effect draws through shown_, so the swap sends it to the copy; the second swap brings the
  // real buffer back.
  std::swap(scratch, shown_);
  counting_ = true;
  counted_ = DesignFrames{};
  if (index == 0) {
    SlidingFromLeft();
  } else if (DemoEffect effect = DemoEffectAt(index)) {
    effect(*this);
  }
  counting_ = false;
  std::swap(scratch, shown_);
  if (StopRequested()) return std::nullopt;
  return counted_;
}

bool CDemoTransition::SlidingFromLeft() {
  using namespace demo_effects;
  return RunEffectBody(*this, [this] {
    const int w = Width(), h = Height();
    // With a width of 200 and a step of 3, a runs 1, 4, ... 199, which is 67 frames. The step must
    // be above zero for the loop to advance.
    for (int a = 1; a < w; a += Step()) {
      CopyNew(*this, RECT{w - a, 0, w, h}, 0, 0);
      if (!EndFrame(*this, 2)) break;
    }
    return EffectEnd::FinalCopy;
  });
}

void CDemoTransition::ShowFrame() {
  if (counting_) return;
  InvalidateRect(window_, nullptr, TRUE);
  CallFrameHook(DemoFrame::Step);
}

void CDemoTransition::FinalCopy() {
  shown_->BltFast(0, 0, nextPicture_.get(), 0, 0, Width(), Height(), DDBLTFAST_WAIT);
  if (counting_) return;
  InvalidateRect(window_, nullptr, TRUE);
  CallFrameHook(DemoFrame::Final);
}

std::unique_lock<std::mutex> CDemoTransition::StopAndHoldDrawing(std::chrono::milliseconds limit) {
  std::unique_lock hold(drawLock_, std::defer_lock);
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!hold.try_lock()) {
    if (std::chrono::steady_clock::now() >= end) break;
    // Set anew on each pass, since a failed exchange overwrites it with the state found. Repeating
    // the exchange also catches a demo that was still loading its picture.
    std::int32_t running = DEMO_RUNNING;
    state.compare_exchange_strong(running, DEMO_STOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return hold;
}

void CDemoTransition::ReplaceBuffers(std::shared_ptr<CNativeSurface> nextPicture, std::shared_ptr<CNativeSurface> shown,
                                     const std::unique_lock<std::mutex>& hold) {
  // The new buffers need the size given at construction, because the copies go on using Width()
  // and Height().
  if (hold.mutex() != &drawLock_ || !hold.owns_lock()) return;
  nextPicture_ = std::move(nextPicture);
  shown_ = std::move(shown);
}

void CDemoTransition::SetFrameHook(FrameHook hook) {
  std::lock_guard guard(hookLock_);
  frameHook_ = std::move(hook);
}

void CDemoTransition::CallFrameHook(DemoFrame frame) {
  FrameHook hook;
  {
    // Copied under the lock and called without it, so a hook can itself call SetFrameHook without
    // a deadlock.
    std::lock_guard guard(hookLock_);
    hook = frameHook_;
  }
  if (hook) hook(frame);
}
