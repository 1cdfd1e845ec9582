// Internal: the emulated display adapter. One mutex serialises every DirectDraw call (the
// objects are multithreaded as with DDSCL_MULTITHREADED); the presenter thread completes flips
// at each vertical blank and sends the changed parts of the screen to the backend.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/ddraw/compositor.h"
#include "platform/ddraw/frame_composer.h"
#include "platform/ddraw/dirty_region.h"
#include "platform/ddraw/driver_profile.h"
#include "platform/ddraw/front_buffer_watch.h"
#include "platform/ddraw/present_backend.h"
#include "platform/ddraw/surface_chain.h"
#include "platform/desktop/desktop_backend.h"

namespace platform::ddraw {

class DisplayAdapter {
 public:
  // Shows on `desktop` and starts the presenter thread. The platform process makes the one of
  // the process and binds it (RunningAdapterBinding) while it lives.
  explicit DisplayAdapter(std::shared_ptr<desktop::DesktopBackend> desktop);
  ~DisplayAdapter();
  DisplayAdapter(const DisplayAdapter&) = delete;
  DisplayAdapter& operator=(const DisplayAdapter&) = delete;

  std::mutex mutex;

  // ---- Everything below is called with `mutex` held. ----
  const DriverProfile& Profile() const { return profile_; }
  void SetProfile(const DriverProfile& profile);
  void Reset();
  const std::shared_ptr<Screen>& CurrentScreen() const { return screen_; }
  int RefreshRate() const { return mode_.refreshRate > 0 ? mode_.refreshRate : 60; }
  SurfaceFormat ScreenFormatFor(int bitsPerPixel) const;
  // Follows the desktop: its display mode (a change loses video memory) and background colour.
  void SyncWithDesktop();

  bool IsLost(const SurfaceChain& chain) const {
    return chain.lost || chain.destroyed || (chain.role == SurfaceRole::Primary && chain.screen != screen_);
  }
  // Waits while either chain has a flip pending; DDERR_WASSTILLDRAWING without `wait`.
  HRESULT WaitWhileFlipping(std::unique_lock<std::mutex>& lock, bool wait, const SurfaceChain* a,
                            const SurfaceChain* b);

  bool ReserveVideoMemory(std::uint64_t bytes);
  void ReturnVideoMemory(std::uint64_t bytes);
  std::uint64_t VideoMemoryUsed() const { return videoMemoryUsed_; }

  void Register(SurfaceChain& chain) { chains_.insert(&chain); }
  // Memory of a surface made or restored for the current mode starts as the desktop's colour,
  // as the desktop itself does after a change: never black, never what it held before. (YUV
  // surfaces start zeroed.)
  void StartAsDesktop(SurfaceChain& chain);
  void Destroy(SurfaceChain& chain);

  // A finished write into the given rectangle of a surface.
  void NoteWrite(SurfaceChain& chain, int slot, const RECT& area) {
    if (chain.role == SurfaceRole::Offscreen || (chain.role == SurfaceRole::Overlay && slot != 0)) return;
    NoteVisibleWrite(chain, area);
  }
  // Memory of a buffer was handed out (Lock, GetDC): a shown front buffer is watched from now on.
  void HandedOut(SurfaceChain& chain, int slot);
  void QueueFlip(SurfaceChain& chain, int intervals);
  void CompleteFlipNow(SurfaceChain& chain);
  void ShowOverlay(SurfaceChain& chain);
  void HideOverlay(SurfaceChain& chain);
  const SurfaceChain* ShownOverlay() const { return shownOverlay_; }
  void OverlayMoved(SurfaceChain& chain, const RECT& previousDest);

  FrameObserver* Observer() const { return observer_; }
  void SetObserver(FrameObserver* observer) { observer_ = observer; }
  void SetBackend(std::shared_ptr<PresentBackend> backend);
  const std::shared_ptr<PresentBackend>& Backend() const { return backend_; }

  std::condition_variable changed;  // flips completed, presentations done, surfaces lost

  // ---- Called without the mutex. ----
  // Stops hearing the desktop and ends the presenter thread; nothing is presented afterwards.
  // The destructor does it too; the platform's owner does it before the backend goes.
  void Stop();
  void WaitForPresentation();
  XrgbImage Capture();

 private:
  void ApplyMode(const desktop::DisplayMode& mode);
  void PaintDesktop(COLORREF colour);
  void NoteVisibleWrite(SurfaceChain& chain, const RECT& area);
  void MarkDirty(const RECT& screenArea);
  void MarkAllDirty();
  void WakePresenter();
  RECT OverlayToScreen(const SurfaceChain& overlay, const RECT& area) const;
  bool BuildPlacement(OverlayPlacement& placement);
  std::uint64_t CurrentVblank() const;

  bool HasPendingChanges() const { return repaintAll_ || !dirty_.Empty() || !flipping_.empty(); }
  // The shown overlay's front buffer is handed out for writing: compared at every vertical blank.
  bool FrontBeingWritten() const;
  bool HasPresentationWork() const { return HasPendingChanges() || FrontBeingWritten(); }
  void PresenterLoop();
  // At rest after a mode change, once no surface of the old mode is left: the free heap goes
  // back to the system (without the mutex).
  void ReturnMemoryAfterRebuild(std::unique_lock<std::mutex>& lock);
  bool WaitForVblank(std::unique_lock<std::mutex>& lock, std::uint64_t vblank);
  void CompleteDueFlips(std::uint64_t vblank);
  void WatchFrontBuffer();
  void PresentChanges(std::unique_lock<std::mutex>& lock);
  void PrimaryChanged(const RECT& area);

  DriverProfile profile_;
  desktop::DisplayMode mode_;
  std::uint64_t modeSerial_ = 0;  // counts mode changes, which end a wait for a vertical blank
  std::shared_ptr<Screen> screen_;
  std::uint64_t videoMemoryUsed_ = 0;
  std::unordered_set<SurfaceChain*> chains_;
  std::vector<SurfaceChain*> flipping_;
  SurfaceChain* shownOverlay_ = nullptr;
  FrameObserver* observer_ = nullptr;

  DirtyRegion dirty_;
  bool repaintAll_ = true;
  bool presenterIdle_ = false;
  // A mode change left surfaces of the old size: once they have all gone, the memory the C
  // library keeps free is given back to the system (from the presenter thread, at rest).
  bool returnMemoryAfterRebuild_ = false;
  bool presenting_ = false;  // the backend is being called
  bool stopping_ = false;
  std::condition_variable wake_;
  std::shared_ptr<PresentBackend> backend_;
  // Composes straight from surface memory under the mutex, into the backend's memory or a frame
  // of its own that the presenter then hands over without the mutex (only the presenter thread
  // touches it).
  FrameComposer composer_;
  FrontBufferWatch frontWatch_;
  std::thread presenter_;
  // The desktop it shows on (its presenter is `backend_` unless a test replaced it), and what
  // the adapter hears from it.
  const std::shared_ptr<desktop::DesktopBackend> desktop_;
  desktop::Subscription modeSubscription_;
  desktop::Subscription colourSubscription_;
};

// The adapter of the running platform process, for the DirectDraw calls (which carry no handle
// to it). There is none before the platform process is made or after it ends: asking then is a
// fault of the caller and ends the program with a line on standard error.
DisplayAdapter& RunningAdapter();
// The running adapter, or null when no platform process runs (for letting objects go at exit).
DisplayAdapter* RunningAdapterIfAny();

// Held by the platform process while it lives: binds its adapter as the running one. Only one
// binding at a time.
class RunningAdapterBinding {
 public:
  explicit RunningAdapterBinding(DisplayAdapter& adapter);
  ~RunningAdapterBinding();
  RunningAdapterBinding(const RunningAdapterBinding&) = delete;
  RunningAdapterBinding& operator=(const RunningAdapterBinding&) = delete;
};

}  // namespace platform::ddraw
