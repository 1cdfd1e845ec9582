/*
 * Keeps the emulated screen and the surface chains shown on it, and runs the thread that presents
 * them. Finished writes, overlay changes and repaints end up as dirty areas, flips as queued
 * chains; either wakes the presenter, which waits for the next vertical blank, completes due
 * flips, follows the desktop, composes what changed and hands it to the backend. That state is
 * shared under one mutex: `wake_` rouses the presenter, `changed` the callers waiting for it. The
 * free functions at the end find the running adapter through `g_running` and forward to it.
 */
#include "platform/ddraw/display_adapter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ddraw/rect_math.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/page_memory.h"

namespace platform::ddraw {
namespace {

bool SameMode(const desktop::DisplayMode& a, const desktop::DisplayMode& b) {
  return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel &&
         a.refreshRate == b.refreshRate;
}

// Bounds WaitForPresentation: a primary that stays locked keeps PresentChanges from running, so
// its changes would stay pending and the caller would hang.
constexpr auto kPresentationWaitLimit = std::chrono::seconds(2);

// Set and cleared only by the binding, which the platform process holds for its whole life.
std::atomic<DisplayAdapter*> g_running{nullptr};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "vellora: %s\n", what);
  std::abort();
}

}  // namespace

DisplayAdapter& RunningAdapter() {
  DisplayAdapter* adapter = g_running.load(std::memory_order_acquire);
  if (!adapter) Fail("the display was used while no platform process runs");
  return *adapter;
}

DisplayAdapter* RunningAdapterIfAny() { return g_running.load(std::memory_order_acquire); }

RunningAdapterBinding::RunningAdapterBinding(DisplayAdapter& adapter) {
  DisplayAdapter* none = nullptr;
  // Swaps the adapter in only while none is bound, so a second binding ends the program instead of
  // silently replacing the first.
  if (!g_running.compare_exchange_strong(none, &adapter, std::memory_order_acq_rel)) {
    Fail("a second display adapter was bound while one runs");
  }
}

RunningAdapterBinding::~RunningAdapterBinding() { g_running.store(nullptr, std::memory_order_release); }

DisplayAdapter::DisplayAdapter(std::shared_ptr<desktop::DesktopBackend> desktop) : desktop_(std::move(desktop)) {
  backend_ = desktop_->Presenter();
  {
    std::lock_guard guard(mutex);
    ApplyMode(desktop_->CurrentMode());
  }
  // A new mode loses video memory; a new desktop colour repaints the primary at once.
  modeSubscription_ = desktop_->OnModeChange([this](const desktop::DisplayMode&) {
    std::lock_guard guard(mutex);
    SyncWithDesktop();
  });
  colourSubscription_ = desktop_->OnColourChange([this](COLORREF) {
    std::lock_guard guard(mutex);
    SyncWithDesktop();
  });
  // Started last, because the loop reads `screen_`, which does not exist until ApplyMode has run.
  presenter_ = std::thread([this] { PresenterLoop(); });
}

DisplayAdapter::~DisplayAdapter() { Stop(); }

void DisplayAdapter::Stop() {
  // The subscriptions go first and without the mutex, since their callbacks take it. `stopping_`
  // is then set under the mutex, so the presenter cannot miss the notification between testing its
  // condition and going to sleep. The destructor may call this again: the thread is then no longer
  // joinable.
  modeSubscription_.Reset();
  colourSubscription_.Reset();
  {
    std::lock_guard guard(mutex);
    stopping_ = true;
  }
  wake_.notify_all();
  if (presenter_.joinable()) presenter_.join();
}

// ---- Profile and display mode ------------------------------------------------------------------

SurfaceFormat DisplayAdapter::ScreenFormatFor(int bitsPerPixel) const {
  switch (bitsPerPixel) {
    case 32: return SurfaceFormat::Xrgb8888;
    case 24: return SurfaceFormat::Rgb888;
    case 16:
      return profile_.sixteenBitLayout == SixteenBitLayout::Rgb565 ? SurfaceFormat::Rgb565 : SurfaceFormat::Xrgb1555;
    case 15: return SurfaceFormat::Xrgb1555;
    default: return SurfaceFormat::Pal8;
  }
}

void DisplayAdapter::SetProfile(const DriverProfile& profile) {
  DriverProfile checked = profile;
  // The front buffer takes one place in the chain, which leaves at most kMaxChainLength - 1 for
  // back buffers.
  checked.maxBackBuffers = std::clamp(checked.maxBackBuffers, 0, kMaxChainLength - 1);
  SurfaceFormat before = ScreenFormatFor(mode_.bitsPerPixel);
  profile_ = checked;
  // Only a profile that alters the current screen format costs the program its surfaces. Going
  // from Rgb565 to the 1555 layout rebuilds a 16-bit screen, but leaves a 32-bit one alone.
  if (ScreenFormatFor(mode_.bitsPerPixel) != before) ApplyMode(mode_);
}

void DisplayAdapter::Reset() {
  SetProfile(DriverProfile{});
  if (shownOverlay_) HideOverlay(*shownOverlay_);
  SyncWithDesktop();
  PaintDesktop(desktop_->BackgroundColour());
}

void DisplayAdapter::SyncWithDesktop() {
  desktop::DisplayMode mode = desktop_->CurrentMode();
  if (!SameMode(mode, mode_)) ApplyMode(mode);
  COLORREF colour = desktop_->BackgroundColour();
  if (colour != screen_->paintedColour) PaintDesktop(colour);
}

void DisplayAdapter::ApplyMode(const desktop::DisplayMode& mode) {
  mode_ = mode;
  // Ends a running WaitForVblank, whose deadline was worked out from the old refresh rate.
  ++modeSerial_;
  wake_.notify_all();
  // A new Screen object is made even when the size is the same, because IsLost recognises an
  // outdated primary by its `screen` differing from `screen_`.
  auto screen = std::make_shared<Screen>();
  screen->format = ScreenFormatFor(mode.bitsPerPixel);
  screen->width = std::max(0, mode.width);
  screen->height = std::max(0, mode.height);
  screen->pitch = PitchFor(screen->format, screen->width);
  if (!screen->memory.Allocate(static_cast<std::size_t>(screen->pitch) * screen->height)) {
    // Without memory the screen becomes 0 by 0, a size at which PaintDesktop, PresentChanges and
    // Capture return early.
    screen->width = screen->height = 0;
  }
  screen_ = screen;

  // Video memory does not survive a mode change.
  for (SurfaceChain* chain : chains_) {
    if (chain->role != SurfaceRole::Primary && !chain->videoMemory) continue;
    // `lost` also records that the bytes were given back: a chain lost in an earlier mode change
    // is not counted twice, and Destroy makes the same test.
    if (!chain->lost && chain->videoMemory && chain->role != SurfaceRole::Primary) ReturnVideoMemory(chain->videoBytes);
    chain->lost = true;
    chain->flipPending = false;
  }
  flipping_.clear();
  shownOverlay_ = nullptr;
  frontWatch_.Stop();
  returnMemoryAfterRebuild_ = true;
  composer_.PrimaryRowsChanged(0, screen->height);
  PaintDesktop(desktop_->BackgroundColour());
  changed.notify_all();
}

void DisplayAdapter::PaintDesktop(COLORREF colour) {
  if (screen_->access.Busy() || screen_->width == 0) return;  // painted once the primary is free
  RECT whole = WholeRect(screen_->width, screen_->height);
  FillArea(screen_->Area(), whole, PackColour(colour, screen_->format));
  // Recorded only after the fill. When a busy primary made the function return early, the old
  // colour stays here, so the next SyncWithDesktop sees a difference and tries again.
  screen_->paintedColour = colour;
  PrimaryChanged(whole);
  MarkAllDirty();
  if (observer_) {
    SurfaceView view{screen_->memory.data(), screen_->width, screen_->height, screen_->pitch, screen_->format};
    observer_->OnVisibleWrite(VisibleSurface::Primary, whole, view);
  }
}

// ---- Surfaces ---------------------------------------------------------------------------------

HRESULT DisplayAdapter::WaitWhileFlipping(std::unique_lock<std::mutex>& lock, bool wait, const SurfaceChain* a,
                                          const SurfaceChain* b) {
  // Tested in a loop because `changed` is also notified for other events. The wait releases the
  // mutex, and a mode change ends it too, so after DD_OK a chain may have been lost.
  while ((a && a->flipPending) || (b && b->flipPending)) {
    if (!wait) return DDERR_WASSTILLDRAWING;
    changed.wait(lock);
  }
  return DD_OK;
}

bool DisplayAdapter::ReserveVideoMemory(std::uint64_t bytes) {
  // Written as a subtraction so that the sum cannot overflow; the first test keeps the subtraction
  // itself from wrapping. With 100 bytes in all and 70 used, 30 more fit (70 > 70 is false) and 31
  // do not (70 > 69).
  if (bytes > profile_.videoMemoryBytes || videoMemoryUsed_ > profile_.videoMemoryBytes - bytes) return false;
  videoMemoryUsed_ += bytes;
  return true;
}

void DisplayAdapter::ReturnVideoMemory(std::uint64_t bytes) { videoMemoryUsed_ -= std::min(bytes, videoMemoryUsed_); }

void DisplayAdapter::StartAsDesktop(SurfaceChain& chain) {
  if (chain.role == SurfaceRole::Primary) return;  // the screen, painted by the desktop
  if (IsYuv(chain.format)) {
    for (PixelBuffer& buffer : chain.buffers) buffer.Clear();
    return;
  }
  const DWORD value = PackColour(desktop_->BackgroundColour(), chain.format);
  for (PixelBuffer& buffer : chain.buffers) {
    FillArea(PixelArea{buffer.data(), chain.width, chain.height, chain.pitch, chain.format},
             WholeRect(chain.width, chain.height), value);
  }
}

// Takes the chain out of every place where the presenter could still reach it: the shown overlay,
// the flip queue and the set of chains. Hiding comes first, so that the area it covered is
// repainted. A second call does nothing.
void DisplayAdapter::Destroy(SurfaceChain& chain) {
  if (chain.destroyed) return;
  if (shownOverlay_ == &chain) HideOverlay(chain);
  if (chain.videoMemory && !chain.lost && chain.role != SurfaceRole::Primary) ReturnVideoMemory(chain.videoBytes);
  chain.destroyed = true;
  chain.flipPending = false;
  std::erase(flipping_, &chain);
  chains_.erase(&chain);
  changed.notify_all();
}

void DisplayAdapter::NoteVisibleWrite(SurfaceChain& chain, const RECT& area) {
  if (chain.role == SurfaceRole::Primary) {
    // A primary from before a mode change writes into memory that is no longer shown.
    if (chain.screen != screen_) return;
    PrimaryChanged(area);
    MarkDirty(area);
    if (observer_)
      observer_->OnVisibleWrite(
          VisibleSurface::Primary, area,
          SurfaceView{chain.screen->memory.data(), chain.width, chain.height, chain.pitch, chain.format});
    return;
  }
  if (shownOverlay_ == &chain) {
    frontWatch_.Stop();  // written under the mutex again: shown from the buffer itself
    MarkDirty(OverlayToScreen(chain, area));
  }
  // The observer hears of writes to an overlay's front buffer even while that overlay is not
  // shown.
  if (observer_) {
    PixelArea front = chain.SlotArea(0);
    observer_->OnVisibleWrite(VisibleSurface::Overlay, area,
                              SurfaceView{front.bits, front.width, front.height, front.pitch, front.format});
  }
}

void DisplayAdapter::PrimaryChanged(const RECT& area) { composer_.PrimaryRowsChanged(area.top, area.bottom); }

void DisplayAdapter::HandedOut(SurfaceChain& chain, int slot) {
  // The presenter may be asleep with nothing dirty. Once awake it finds FrontBeingWritten true and
  // compares the buffer at each vertical blank, so the access must be recorded before the mutex is
  // released.
  if (shownOverlay_ == &chain && slot == 0) WakePresenter();
}

void DisplayAdapter::QueueFlip(SurfaceChain& chain, int intervals) {
  chain.flipPending = true;
  // At least one interval always passes: queued during vertical blank 100, an interval of 0 or 1
  // is due at 101 and an interval of 3 at 103.
  chain.flipDueVblank = CurrentVblank() + static_cast<std::uint64_t>(std::max(1, intervals));
  flipping_.push_back(&chain);
  WakePresenter();
}

void DisplayAdapter::CompleteFlipNow(SurfaceChain& chain) {
  // Until this runs, `displayedBuffer` may trail the buffer in slot 0. The watch is stopped
  // because its copy belongs to the buffer shown before.
  chain.displayedBuffer = chain.BufferIndex(0);
  if (shownOverlay_ == &chain) frontWatch_.Stop();
  if (shownOverlay_ == &chain) MarkDirty(chain.overlayDest);
}

void DisplayAdapter::ShowOverlay(SurfaceChain& chain) {
  if (shownOverlay_ && shownOverlay_ != &chain) HideOverlay(*shownOverlay_);
  shownOverlay_ = &chain;
  frontWatch_.Stop();
  MarkDirty(chain.overlayDest);
}

void DisplayAdapter::HideOverlay(SurfaceChain& chain) {
  if (shownOverlay_ != &chain) return;
  shownOverlay_ = nullptr;
  frontWatch_.Stop();
  MarkDirty(chain.overlayDest);
}

void DisplayAdapter::OverlayMoved(SurfaceChain& chain, const RECT& previousDest) {
  if (shownOverlay_ != &chain) return;
  // The old place needs repainting as well, to bring back the primary that the overlay covered
  // there.
  MarkDirty(previousDest);
  MarkDirty(chain.overlayDest);
}

// ---- Dirty region -------------------------------------------------------------------------------

void DisplayAdapter::MarkDirty(const RECT& screenArea) {
  // Clipping here meets the precondition of DirtyRegion::Add, as an overlay's destination may
  // reach past the screen.
  RECT clipped = IntersectRects(screenArea, WholeRect(screen_->width, screen_->height));
  if (IsEmptyRect(clipped)) return;
  dirty_.Add(clipped);
  WakePresenter();
}

void DisplayAdapter::MarkAllDirty() {
  repaintAll_ = true;
  WakePresenter();
}

void DisplayAdapter::WakePresenter() {
  // Only a sleeping presenter needs the notification; a working one tests for pending changes
  // again before it sleeps. Clearing the flag is also what its wait condition looks for, and makes
  // further calls return at once.
  if (!presenterIdle_) return;
  presenterIdle_ = false;
  wake_.notify_one();
}

RECT DisplayAdapter::OverlayToScreen(const SurfaceChain& overlay, const RECT& area) const {
  const RECT& src = overlay.overlaySource;
  const RECT& dst = overlay.overlayDest;
  RECT part = IntersectRects(area, src);
  if (IsEmptyRect(part)) return RECT{0, 0, 0, 0};
  if (RectWidth(src) == RectWidth(dst) && RectHeight(src) == RectHeight(dst)) {
    const LONG dx = dst.left - src.left, dy = dst.top - src.top;
    return RECT{part.left + dx, part.top + dy, part.right + dx, part.bottom + dy};
  }
  const long sw = RectWidth(src), sh = RectHeight(src), dw = RectWidth(dst), dh = RectHeight(dst);
  // Rounds outwards so that partly touched pixels are repainted too. With a source 100 wide shown
  // 150 wide, columns 1 to 3 map to 1.5 to 4.5 and give 1 to 5. The divisors are above zero, since
  // `part` is not empty and lies inside the source.
  auto floorMap = [](long offset, long from, long to) { return static_cast<LONG>(offset * to / from); };
  auto ceilMap = [](long offset, long from, long to) { return static_cast<LONG>((offset * to + from - 1) / from); };
  return RECT{dst.left + floorMap(part.left - src.left, sw, dw), dst.top + floorMap(part.top - src.top, sh, dh),
              dst.left + ceilMap(part.right - src.left, sw, dw), dst.top + ceilMap(part.bottom - src.top, sh, dh)};
}

// ---- Presentation -------------------------------------------------------------------------------

std::uint64_t DisplayAdapter::CurrentVblank() const {
  // Vertical blanks are numbered by dividing the platform clock by the refresh period: 105 ms
  // gives 6 at 60 Hz but 10 at 100 Hz, so numbers from different modes cannot be compared.
  double periodMs = 1000.0 / RefreshRate();
  return static_cast<std::uint64_t>(std::floor(kernel::PlatformMilliseconds() / periodMs));
}

// False when the wait ended early: the adapter stops, or the mode (and its refresh rate) changed.
bool DisplayAdapter::WaitForVblank(std::unique_lock<std::mutex>& lock, std::uint64_t vblank) {
  const std::uint64_t serial = modeSerial_;
  double periodMs = 1000.0 / RefreshRate();
  double remainingMs = static_cast<double>(vblank) * periodMs - kernel::PlatformMilliseconds();
  if (remainingMs <= 0) return true;
  // The remaining time is in platform milliseconds; GetTimeScale() converts it to the steady clock
  // on which the thread sleeps.
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double, std::milli>(remainingMs * GetTimeScale()));
  while (std::chrono::steady_clock::now() < deadline) {
    if (stopping_ || modeSerial_ != serial) return false;
    wake_.wait_until(lock, deadline);
  }
  return !stopping_ && modeSerial_ == serial;
}

void DisplayAdapter::CompleteDueFlips(std::uint64_t vblank) {
  std::erase_if(flipping_, [&](SurfaceChain* chain) {
    // Overdue flips complete here as well, so a presenter that woke late catches up in one pass.
    if (chain->flipDueVblank > vblank) return false;
    chain->flipPending = false;
    CompleteFlipNow(*chain);
    return true;
  });
}

bool DisplayAdapter::FrontBeingWritten() const {
  const SurfaceChain* overlay = shownOverlay_;
  if (!overlay || IsLost(*overlay) || overlay->SlotCount() == 0) return false;
  const AccessState& front = overlay->access[0];
  // A lock for reading leaves the picture as it is and does not count, while a device context
  // counts as writing for as long as it is out.
  return (front.locked && front.lockedForWrite) || front.dc;
}

// While the shown front buffer is handed out, what changed in it since the last vertical blank
// is taken into the watch's copy and marked for presentation.
void DisplayAdapter::WatchFrontBuffer() {
  // While a flip is pending, slot 0 holds a buffer that is not on screen yet, so writes into it
  // are not watched.
  if (!FrontBeingWritten() || shownOverlay_->displayedBuffer != shownOverlay_->BufferIndex(0)) {
    frontWatch_.Stop();
    return;
  }
  SurfaceChain& overlay = *shownOverlay_;
  const SurfaceView front = overlay.DisplayedView();
  const AccessState& access = overlay.access[0];
  // A device context carries no rectangle, so the whole surface is compared.
  const RECT written = access.dc ? WholeRect(overlay.width, overlay.height) : access.lockedRect;
  if (!frontWatch_.Watching(front.bits)) {
    frontWatch_.Start(front);
    MarkDirty(OverlayToScreen(overlay, written));
    return;
  }
  frontWatch_.CollectChanges(written, [&](const RECT& area) { MarkDirty(OverlayToScreen(overlay, area)); });
}

bool DisplayAdapter::BuildPlacement(OverlayPlacement& placement) {
  if (!shownOverlay_ || IsLost(*shownOverlay_)) return false;
  const bool watched = frontWatch_.Watching(shownOverlay_->DisplayedView().bits);
  placement.surface = watched ? frontWatch_.Copy() : shownOverlay_->DisplayedView();
  // Memory being written is shown from the watch's copy, never as it stands.
  placement.lent = watched ? nullptr : shownOverlay_->buffers[shownOverlay_->displayedBuffer].lent();
  placement.source = shownOverlay_->overlaySource;
  placement.dest = shownOverlay_->overlayDest;
  placement.keyed = shownOverlay_->overlayKeyed;
  placement.keyLow = shownOverlay_->overlayKey.dwColorSpaceLowValue;
  placement.keyHigh = shownOverlay_->overlayKey.dwColorSpaceHighValue;
  return true;
}

// Composes the changed rows straight from the surfaces under the mutex, into the backend's own
// screen memory where it lends it (else into the composer's frame), then hands the frame to
// the backend without the mutex.
void DisplayAdapter::PresentChanges(std::unique_lock<std::mutex>& lock) {
  // Memory of the primary handed out by Lock or GetDC is being written: present once it is back.
  if (screen_->access.Busy()) return;
  // Comes before the test for work because it can add dirty areas itself.
  WatchFrontBuffer();
  if (!repaintAll_ && dirty_.Empty()) return;

  std::vector<RECT> region;
  if (repaintAll_) {
    region.push_back(WholeRect(screen_->width, screen_->height));
    dirty_.Clear();
  } else {
    region = dirty_.Take();
  }
  // The pending state is taken before the mutex is released, so writes arriving while the backend
  // works count towards the next frame.
  repaintAll_ = false;
  if (screen_->width == 0 || screen_->height == 0) return;

  const SurfaceView primary{screen_->memory.data(), screen_->width, screen_->height, screen_->pitch, screen_->format};
  OverlayPlacement placement;
  const bool overlay = BuildPlacement(placement);
  // This copy keeps the backend alive if SetBackend replaces it while the mutex is released.
  std::shared_ptr<PresentBackend> backend = backend_;
  const ComposedFrame composed =
      composer_.Compose(backend.get(), primary, overlay ? &placement : nullptr, std::move(region));
  // Tells WaitForPresentation that a frame is still on its way although nothing is marked dirty
  // any more.
  presenting_ = true;
  lock.unlock();
  composer_.Hand(backend.get(), composed);
  lock.lock();
  presenting_ = false;
}

void DisplayAdapter::PresenterLoop() {
  std::unique_lock lock(mutex);
  while (!stopping_) {
    if (!HasPresentationWork()) {
      ReturnMemoryAfterRebuild(lock);
      // The call above may have released the mutex, so work that came in meanwhile must be seen
      // before going idle.
      if (HasPresentationWork() || stopping_) continue;
      presenterIdle_ = true;
      changed.notify_all();
      wake_.wait(lock, [&] { return stopping_ || !presenterIdle_; });
      continue;
    }
    std::uint64_t vblank = CurrentVblank() + 1;
    if (!WaitForVblank(lock, vblank)) continue;
    // The awaited number is the least that counts, in case clock rounding still reports the blank
    // before it; a later one counts if the thread overslept.
    CompleteDueFlips(std::max(vblank, CurrentVblank()));
    changed.notify_all();  // writers waiting for a flip go on while the frame is presented
    SyncWithDesktop();
    PresentChanges(lock);
    changed.notify_all();
  }
}

void DisplayAdapter::ReturnMemoryAfterRebuild(std::unique_lock<std::mutex>& lock) {
  if (!returnMemoryAfterRebuild_) return;
  for (const SurfaceChain* chain : chains_) {
    if (chain->lost) return;  // the program has not rebuilt yet
  }
  // Cleared before unlocking, so that a mode change arriving meanwhile can set it again without
  // being overwritten.
  returnMemoryAfterRebuild_ = false;
  lock.unlock();
  kernel::ReturnFreeHeapMemory();
  lock.lock();
}

void DisplayAdapter::SetBackend(std::shared_ptr<PresentBackend> backend) {
  backend_ = std::move(backend);
  // The new backend has received nothing yet, so it needs the full screen.
  MarkAllDirty();
}

void DisplayAdapter::WaitForPresentation() {
  std::unique_lock lock(mutex);
  SyncWithDesktop();
  // Queued flips count as pending, but a front buffer that is merely locked does not, or the wait
  // would run to its limit. The caller is not told whether the limit was reached.
  changed.wait_for(lock, kPresentationWaitLimit, [&] { return !HasPendingChanges() && !presenting_; });
}

XrgbImage DisplayAdapter::Capture() {
  // Takes the mutex itself, so it has to come before the guard. The picture is then composed
  // afresh from the surfaces, with a compositor of its own, and not read back from the backend.
  WaitForPresentation();
  std::lock_guard guard(mutex);
  SyncWithDesktop();
  XrgbImage image;
  image.width = screen_->width;
  image.height = screen_->height;
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
  if (image.width == 0 || image.height == 0) return image;
  SurfaceView primary{screen_->memory.data(), screen_->width, screen_->height, screen_->pitch, screen_->format};
  WatchFrontBuffer();  // a front buffer being written is read from the watch's copy
  OverlayPlacement placement;
  bool overlay = BuildPlacement(placement);
  Compositor compositor;
  compositor.Compose(primary, overlay ? &placement : nullptr, WholeRect(image.width, image.height), image);
  return image;
}

// ---- Public entry points ------------------------------------------------------------------------

void SetDriverProfile(const DriverProfile& profile) {
  DisplayAdapter& adapter = RunningAdapter();
  std::lock_guard guard(adapter.mutex);
  adapter.SetProfile(profile);
}

DriverProfile GetDriverProfile() {
  DisplayAdapter& adapter = RunningAdapter();
  std::lock_guard guard(adapter.mutex);
  return adapter.Profile();
}

void ResetDisplayEmulation() {
  DisplayAdapter& adapter = RunningAdapter();
  std::lock_guard guard(adapter.mutex);
  adapter.Reset();
}

std::uint64_t VideoMemoryInUse() {
  DisplayAdapter& adapter = RunningAdapter();
  std::lock_guard guard(adapter.mutex);
  return adapter.VideoMemoryUsed();
}

SurfaceFormat ScreenFormatForDepth(int bitsPerPixel) {
  DisplayAdapter& adapter = RunningAdapter();
  std::lock_guard guard(adapter.mutex);
  return adapter.ScreenFormatFor(bitsPerPixel);
}

void SetPresentBackend(std::shared_ptr<PresentBackend> backend) {
  DisplayAdapter& adapter = RunningAdapter();
  std::lock_guard guard(adapter.mutex);
  adapter.SetBackend(std::move(backend));
}

void SetFrameObserver(FrameObserver* observer) {
  // Taking an observer away after the platform process ended (an observer that outlives it,
  // going at exit) finds nothing to take it from.
  if (!observer && !RunningAdapterIfAny()) return;
  DisplayAdapter& adapter = RunningAdapter();
  std::lock_guard guard(adapter.mutex);
  // Kept as a plain pointer, so the observer must be taken away before it dies. It is called with
  // the mutex held and must not call these functions, which lock it again.
  adapter.SetObserver(observer);
}

void WaitForPresentation() { RunningAdapter().WaitForPresentation(); }

XrgbImage CaptureVisibleScreen() { return RunningAdapter().Capture(); }

void DesktopBackgroundChanged() {
  DisplayAdapter& adapter = RunningAdapter();
  std::lock_guard guard(adapter.mutex);
  // Done at once because an idle presenter does not look at the desktop.
  adapter.SyncWithDesktop();
}

}  // namespace platform::ddraw
