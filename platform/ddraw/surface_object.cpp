/*
 * Carries out the surface calls on a SurfaceChain that the front and back surface objects share,
 * each object reaching its buffer through its slot number. Blits and locks take the adapter's
 * mutex, wait for a pending flip, refuse lost and then busy surfaces, and only then check
 * rectangles and touch memory. Blits and write unlocks report the changed rectangle with
 * NoteWrite. A flip copies nothing here: it turns the chain's rotation, so the same objects then
 * stand for other buffers.
 */
#include "platform/ddraw/surface_object.h"

#include <climits>

#include "platform/ddraw/blitter.h"
#include "platform/ddraw/clipper_object.h"
#include "platform/ddraw/direct_draw_object.h"
#include "platform/ddraw/display_adapter.h"
#include "platform/ddraw/rect_math.h"

namespace platform::ddraw {
namespace {

// The cast is unchecked, so the pointer must belong to a SurfaceObject.
SurfaceObject& AsObject(IDirectDrawSurface7* surface) { return *static_cast<SurfaceObject*>(surface); }

// Blt refuses flags outside this set with DDERR_UNSUPPORTED instead of ignoring them.
constexpr DWORD kBltFlagsSupported = DDBLT_COLORFILL | DDBLT_WAIT | DDBLT_DONOTWAIT | DDBLT_ASYNC;
constexpr DWORD kOverlayFlagsSupported = DDOVER_SHOW | DDOVER_HIDE | DDOVER_KEYDESTOVERRIDE | DDOVER_DDFX;

// The part of the source that a clipped destination still shows.
RECT ClipSourceWithDest(const RECT& dest, const RECT& clipped, const RECT& source) {
  // Scales the clipped edges into the source, rounding left and top down and right and bottom up
  // so that partly shown source pixels stay in. Example: destination -50 to 150 clipped to 0 to
  // 150, source 0 to 100: left is 50 * 100 / 200 = 25, right is (200 * 100 + 199) / 200 = 100. The
  // destination must not be empty, as its width and height are divisors.
  const long dw = RectWidth(dest), dh = RectHeight(dest), sw = RectWidth(source), sh = RectHeight(source);
  RECT part{source.left + static_cast<LONG>((clipped.left - dest.left) * sw / dw),
            source.top + static_cast<LONG>((clipped.top - dest.top) * sh / dh),
            source.left + static_cast<LONG>(((clipped.right - dest.left) * sw + dw - 1) / dw),
            source.top + static_cast<LONG>(((clipped.bottom - dest.top) * sh + dh - 1) / dh)};
  if (part.right <= part.left) part.right = part.left + 1;
  if (part.bottom <= part.top) part.bottom = part.top + 1;
  return part;
}

void DescribeSurface(const SurfaceChain& chain, DWORD caps, DDSURFACEDESC2& desc) {
  // Assigns dwFlags outright, so callers add their own flags after this call. dwSize is not
  // written, because callers have already checked it.
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc.dwWidth = static_cast<DWORD>(chain.width);
  desc.dwHeight = static_cast<DWORD>(chain.height);
  desc.lPitch = static_cast<LONG>(chain.pitch);
  desc.ddpfPixelFormat = DescribeFormat(chain.format);
  desc.ddsCaps = DDSCAPS2{caps, 0, 0, 0};
}

}  // namespace

// ---- Identity and references ------------------------------------------------------------------

HRESULT SurfaceObject::QueryInterface(REFIID iid, void** object) {
  if (!object) return DDERR_INVALIDPARAMS;
  *object = nullptr;
  if (!(iid == IID_IDirectDrawSurface7) && !(iid == IID_IUnknown)) return E_NOINTERFACE;
  AddRef();
  *object = static_cast<IDirectDrawSurface7*>(this);
  return S_OK;
}

ULONG SurfaceObject::AddRef() { return ++references_; }

ULONG SurfaceObject::Release() {
  // Let go after its platform process ended (see DirectDrawObject::Release): it only goes.
  DisplayAdapter* adapter = RunningAdapterIfAny();
  ClipperObject* clipper = nullptr;
  {
    // Stays an empty lock when no adapter is running; the rest of the block then works without
    // one.
    std::unique_lock<std::mutex> guard;
    if (adapter) guard = std::unique_lock(adapter->mutex);
    // The count falls under the mutex, so GetAttachedSurface cannot find this object in nodes and
    // add a reference between the count reaching zero and the slot being cleared.
    ULONG left = --references_;
    if (left != 0) return left;
    SurfaceChain& chain = *chain_;
    chain.nodes[slot_] = nullptr;
    // Only the front surface ends the chain. A back buffer object just clears its slot, and one
    // that outlives the front keeps the chain's memory through its own chain_.
    if (slot_ == 0) {
      if (adapter) {
        adapter->Destroy(chain);
      } else {
        chain.destroyed = true;
      }
      clipper = chain.clipper;
      chain.clipper = nullptr;
      if (chain.owner) chain.owner->Forget(chain);
      chain.owner = nullptr;
    }
  }
  // Dropping what may be the clipper's last reference waits until the mutex is free.
  if (clipper) clipper->Release();
  delete this;
  return 0;
}

// ---- Blits ------------------------------------------------------------------------------------

HRESULT SurfaceObject::BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags) {
  if (!source) return DDERR_INVALIDPARAMS;
  if (flags & (DDBLTFAST_SRCCOLORKEY | DDBLTFAST_DESTCOLORKEY)) return DDERR_UNSUPPORTED;
  SurfaceObject& from = AsObject(source);
  DisplayAdapter& adapter = RunningAdapter();
  std::unique_lock lock(adapter.mutex);
  SurfaceChain& dest = *chain_;
  SurfaceChain& src = *from.chain_;
  // Both chains are passed, since a pending flip on either side can hold up the copy.
  if (HRESULT hr = adapter.WaitWhileFlipping(lock, flags & DDBLTFAST_WAIT, &dest, &src); FAILED(hr)) return hr;
  if (adapter.IsLost(dest) || adapter.IsLost(src)) return DDERR_SURFACELOST;
  if (dest.Access(slot_).Busy() || src.Access(from.slot_).Busy()) return DDERR_SURFACEBUSY;

  const RECT s = sourceRect ? *sourceRect : WholeRect(src.width, src.height);
  if (IsEmptyRect(s) || !RectInside(s, src.width, src.height)) return DDERR_INVALIDRECT;
  // Compared as unsigned values before the casts below: 0xFFFFFFFF would become -1 as a LONG, and
  // a huge offset could overflow when the width is added. x equal to the width passes here but
  // fails RectInside, as the source is not empty.
  if (x > static_cast<DWORD>(dest.width) || y > static_cast<DWORD>(dest.height)) return DDERR_INVALIDRECT;
  const RECT d{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x) + RectWidth(s),
               static_cast<LONG>(y) + RectHeight(s)};
  if (!RectInside(d, dest.width, dest.height)) return DDERR_INVALIDRECT;
  // Pixels are never converted. Formats that differ only in having alpha, such as Argb8888 and
  // Xrgb8888, are accepted.
  if (!SameMemoryLayout(dest.format, src.format)) return DDERR_INVALIDPIXELFORMAT;

  CopyArea(dest.SlotArea(slot_), d.left, d.top, src.SlotArea(from.slot_), s);
  adapter.NoteWrite(dest, slot_, d);
  return DD_OK;
}

HRESULT SurfaceObject::Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx) {
  if (flags & ~kBltFlagsSupported) return DDERR_UNSUPPORTED;
  const bool fill = flags & DDBLT_COLORFILL;
  if (fill && (!fx || fx->dwSize != sizeof(DDBLTFX))) return DDERR_INVALIDPARAMS;
  if (!fill && !source) return DDERR_INVALIDPARAMS;
  // A fill ignores any source passed with it; from here on a null pointer means fill.
  SurfaceObject* from = fill ? nullptr : &AsObject(source);
  if (from) {
    // Only copies go to a bound window, and they leave before this function takes the mutex.
    if (HWND window = BoundWindow()) return BltToWindow(window, destRect, *from, sourceRect, flags);
  }

  DisplayAdapter& adapter = RunningAdapter();
  std::unique_lock lock(adapter.mutex);
  SurfaceChain& dest = *chain_;
  SurfaceChain* src = from ? from->chain_.get() : nullptr;
  if (HRESULT hr = adapter.WaitWhileFlipping(lock, flags & DDBLT_WAIT, &dest, src); FAILED(hr)) return hr;
  if (adapter.IsLost(dest) || (src && adapter.IsLost(*src))) return DDERR_SURFACELOST;
  if (dest.Access(slot_).Busy() || (src && src->Access(from->slot_).Busy())) return DDERR_SURFACEBUSY;

  RECT d = destRect ? *destRect : WholeRect(dest.width, dest.height);
  if (IsEmptyRect(d)) return DDERR_INVALIDRECT;
  RECT s{};
  if (src) {
    s = sourceRect ? *sourceRect : WholeRect(src->width, src->height);
    if (IsEmptyRect(s) || !RectInside(s, src->width, src->height)) return DDERR_INVALIDRECT;
  }
  // Without a clipper, a destination that sticks out is an error. With one it is cut to the
  // surface and the source shrinks in proportion; a destination wholly outside succeeds and draws
  // nothing.
  if (!RectInside(d, dest.width, dest.height)) {
    if (!dest.clipper) return DDERR_INVALIDRECT;
    RECT clipped = IntersectRects(d, WholeRect(dest.width, dest.height));
    if (IsEmptyRect(clipped)) return DD_OK;
    if (src) s = ClipSourceWithDest(d, clipped, s);
    d = clipped;
  }
  // The mutex stays held during either helper, and both rely on the rectangle and state checks
  // made above.
  return fill ? ColourFill(adapter, d, fx) : CopyOrStretch(adapter, d, *from, s);
}

HRESULT SurfaceObject::ColourFill(DisplayAdapter& adapter, const RECT& dest, const DDBLTFX* fx) {
  SurfaceChain& chain = *chain_;
  if (IsYuv(chain.format)) return DDERR_UNSUPPORTED;
  // The fill colour is used as a raw pixel value of the surface's format, not as a COLORREF, so no
  // PackColour is needed.
  FillArea(chain.SlotArea(slot_), dest, fx->dwFillColor);
  adapter.NoteWrite(chain, slot_, dest);
  return DD_OK;
}

HRESULT SurfaceObject::CopyOrStretch(DisplayAdapter& adapter, const RECT& dest, SurfaceObject& source,
                                     const RECT& sourceRect) {
  SurfaceChain& to = *chain_;
  SurfaceChain& from = *source.chain_;
  if (!SameMemoryLayout(to.format, from.format)) return DDERR_INVALIDPIXELFORMAT;
  PixelArea toArea = to.SlotArea(slot_);
  PixelArea fromArea = from.SlotArea(source.slot_);
  if (RectWidth(dest) == RectWidth(sourceRect) && RectHeight(dest) == RectHeight(sourceRect)) {
    CopyArea(toArea, dest.left, dest.top, fromArea, sourceRect);
  } else if (toArea.bits != fromArea.bits) {
    // Memory addresses are compared rather than chains: slots of one chain have separate buffers,
    // while different primary surfaces can show the same screen memory.
    StretchArea(toArea, dest, fromArea, sourceRect);
  } else {
    // Stretching within one surface reads a copy of the source.
    PixelBuffer copy;
    // The copy holds just the source rectangle with its own pitch: 101 pixels at 24 bits take 303
    // bytes, rounded up to 304.
    PixelArea copyArea{nullptr, RectWidth(sourceRect), RectHeight(sourceRect),
                       PitchFor(from.format, RectWidth(sourceRect)), from.format};
    // Fails before the destination has been touched, so no half-drawn result is left.
    if (!copy.Allocate(static_cast<std::size_t>(copyArea.pitch) * copyArea.height)) return DDERR_OUTOFMEMORY;
    copyArea.bits = copy.data();
    CopyArea(copyArea, 0, 0, fromArea, sourceRect);
    // The copy begins at the rectangle's corner, so its whole area is now the source.
    StretchArea(toArea, dest, copyArea, WholeRect(copyArea.width, copyArea.height));
  }
  adapter.NoteWrite(to, slot_, dest);
  return DD_OK;
}

// ---- Flipping ---------------------------------------------------------------------------------

HRESULT SurfaceObject::Flip(IDirectDrawSurface7* target, DWORD flags) {
  // A chosen target is refused; the chain always advances to its next buffer.
  if (target) return DDERR_INVALIDPARAMS;
  // Bits 24 to 27 carry the interval count: 0x03000000 gives 3. It is 0 when the caller names
  // none.
  const int intervals = static_cast<int>((flags >> 24) & 0x0F);
  DisplayAdapter& adapter = RunningAdapter();
  std::unique_lock lock(adapter.mutex);
  SurfaceChain& chain = *chain_;
  if (chain.SlotCount() < 2 || slot_ != 0) return DDERR_NOTFLIPPABLE;
  if (intervals > 1 && !adapter.Profile().flipIntervals) return DDERR_INVALIDPARAMS;
  // Waiting gives up the mutex, so another thread may lock a buffer or the surface may be lost
  // meanwhile. Every condition is therefore tested again after each wake-up.
  for (;;) {
    if (adapter.IsLost(chain)) return DDERR_SURFACELOST;
    if (chain.AnyBusy()) return DDERR_SURFACEBUSY;
    if (!chain.flipPending) break;
    if (!(flags & DDFLIP_WAIT)) return DDERR_WASSTILLDRAWING;
    adapter.changed.wait(lock);
  }
  // Turns the slots at once. With three buffers and rotation going from 0 to 1, slot 0 becomes
  // buffer 1, slot 1 buffer 2 and slot 2 buffer 0. displayedBuffer is not changed here, as the
  // display side follows when the flip completes.
  chain.rotation = (chain.rotation + 1) % chain.SlotCount();
  if (FrameObserver* observer = adapter.Observer()) {
    // Taken after the turn, so slot 0 is already the new front buffer, even if the display has yet
    // to show it.
    PixelArea front = chain.SlotArea(0);
    observer->OnFlip(SurfaceView{front.bits, front.width, front.height, front.pitch, front.format});
  }
  if (flags & DDFLIP_NOVSYNC) {
    adapter.CompleteFlipNow(chain);
  } else {
    adapter.QueueFlip(chain, intervals);
  }
  return DD_OK;
}

HRESULT SurfaceObject::GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** attached) {
  if (!caps || !attached) return DDERR_INVALIDPARAMS;
  *attached = nullptr;
  if (!(caps->dwCaps & DDSCAPS_BACKBUFFER)) return DDERR_NOTFOUND;
  DisplayAdapter& adapter = RunningAdapter();
  std::lock_guard guard(adapter.mutex);
  SurfaceChain& chain = *chain_;
  if (chain.destroyed) return DDERR_SURFACELOST;
  // Each surface leads to the slot after it. The last one answers DDERR_NOTFOUND; the search does
  // not wrap round to the front.
  const int next = slot_ + 1;
  if (next >= chain.SlotCount()) return DDERR_NOTFOUND;
  // A reference into the array, so the object created below is entered in nodes by the assignment.
  // Asking again while it lives returns the same object with one more reference.
  SurfaceObject*& node = chain.nodes[next];
  if (node) {
    node->AddRef();
  } else {
    node = new SurfaceObject(chain_, next);
  }
  *attached = node;
  return DD_OK;
}

// ---- Descriptions -----------------------------------------------------------------------------

DWORD SurfaceObject::CapsLocked(const DisplayAdapter& adapter) const {
  // The caller must hold the adapter's mutex. The result can change between calls, since an
  // overlay's front counts as visible only while the adapter shows it.
  const SurfaceChain& chain = *chain_;
  DWORD caps = chain.videoMemory ? (DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM) : DDSCAPS_SYSTEMMEMORY;
  switch (chain.role) {
    case SurfaceRole::Primary: caps |= DDSCAPS_PRIMARYSURFACE | DDSCAPS_VISIBLE; break;
    case SurfaceRole::Offscreen: caps |= DDSCAPS_OFFSCREENPLAIN; break;
    case SurfaceRole::Overlay:
      caps |= DDSCAPS_OVERLAY;
      if (slot_ == 0 && adapter.ShownOverlay() == &chain) caps |= DDSCAPS_VISIBLE;
      break;
  }
  // Only slot 1 is marked as a back buffer; slots 2 and 3 carry just the flip and complex bits.
  if (chain.SlotCount() > 1) {
    caps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    caps |= slot_ == 0 ? DDSCAPS_FRONTBUFFER : 0;
    caps |= slot_ == 1 ? DDSCAPS_BACKBUFFER : 0;
  }
  return caps;
}

HRESULT SurfaceObject::GetCaps(DDSCAPS2* caps) {
  if (!caps) return DDERR_INVALIDPARAMS;
  DisplayAdapter& adapter = RunningAdapter();
  std::lock_guard guard(adapter.mutex);
  *caps = DDSCAPS2{CapsLocked(adapter), 0, 0, 0};
  return DD_OK;
}

HRESULT SurfaceObject::GetPixelFormat(DDPIXELFORMAT* format) {
  if (!format) return DDERR_INVALIDPARAMS;
  *format = DescribeFormat(chain_->format);  // fixed at creation
  return DD_OK;
}

HRESULT SurfaceObject::GetSurfaceDesc(DDSURFACEDESC2* desc) {
  if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  DisplayAdapter& adapter = RunningAdapter();
  std::lock_guard guard(adapter.mutex);
  DescribeSurface(*chain_, CapsLocked(adapter), *desc);
  // Only the front reports the count: a chain of three buffers gives 2.
  if (slot_ == 0 && chain_->SlotCount() > 1) {
    desc->dwFlags |= DDSD_BACKBUFFERCOUNT;
    desc->dwBackBufferCount = static_cast<DWORD>(chain_->BackBufferCount());
  }
  return DD_OK;
}

// ---- Memory access ----------------------------------------------------------------------------

HRESULT SurfaceObject::Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE) {
  if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  DisplayAdapter& adapter = RunningAdapter();
  std::unique_lock lock(adapter.mutex);
  SurfaceChain& chain = *chain_;
  if (HRESULT hr = adapter.WaitWhileFlipping(lock, flags & DDLOCK_WAIT, &chain, nullptr); FAILED(hr)) return hr;
  if (adapter.IsLost(chain)) return DDERR_SURFACELOST;
  AccessState& access = chain.Access(slot_);
  if (access.Busy()) return DDERR_SURFACEBUSY;
  const RECT r = rect ? *rect : WholeRect(chain.width, chain.height);
  if (IsEmptyRect(r) || !RectInside(r, chain.width, chain.height)) return DDERR_INVALIDRECT;

  access.locked = true;
  // A read-only lock still makes the buffer busy, but neither HandedOut nor the later NoteWrite is
  // called for it.
  access.lockedForWrite = !(flags & DDLOCK_READONLY);
  // Kept for Unlock, which ignores its own rectangle argument and reports this one.
  access.lockedRect = r;
  if (access.lockedForWrite) adapter.HandedOut(chain, slot_);
  PixelArea area = chain.SlotArea(slot_);
  DescribeSurface(chain, CapsLocked(adapter), *desc);
  desc->dwFlags |= DDSD_LPSURFACE;
  // Points at the rectangle's top left pixel: for a top of 2 and a pitch of 1280 that is 2560
  // bytes plus the offset of the left pixel. lPitch remains that of the full surface, so callers
  // step rows by it and not by the rectangle's width.
  desc->lpSurface = area.bits + r.top * area.pitch + PixelOffset(area.format, r.left);
  return DD_OK;
}

HRESULT SurfaceObject::Unlock(RECT*) {
  DisplayAdapter& adapter = RunningAdapter();
  std::lock_guard guard(adapter.mutex);
  SurfaceChain& chain = *chain_;
  AccessState& access = chain.Access(slot_);
  if (!access.locked) return DDERR_NOTLOCKED;
  // Cleared even when the surface is lost, so the loss cannot leave the buffer busy; only the
  // write report is skipped.
  access.locked = false;
  if (access.lockedForWrite && !adapter.IsLost(chain)) adapter.NoteWrite(chain, slot_, access.lockedRect);
  return DD_OK;
}

// ---- Loss ---------------------------------------------------------------------------------------

HRESULT SurfaceObject::IsLost() {
  DisplayAdapter& adapter = RunningAdapter();
  std::lock_guard guard(adapter.mutex);
  return adapter.IsLost(*chain_) ? DDERR_SURFACELOST : DD_OK;
}

HRESULT SurfaceObject::Restore() {
  DisplayAdapter& adapter = RunningAdapter();
  std::lock_guard guard(adapter.mutex);
  SurfaceChain& chain = *chain_;
  if (chain.destroyed) return DDERR_SURFACELOST;
  if (!adapter.IsLost(chain)) return DD_OK;
  if (chain.role == SurfaceRole::Primary) {
    const std::shared_ptr<Screen>& screen = adapter.CurrentScreen();
    // A primary can return only to a mode of the same format and size. Otherwise it stays lost and
    // keeps its old screen.
    if (screen->format != chain.format || screen->width != chain.width || screen->height != chain.height) {
      return DDERR_WRONGMODE;
    }
    // Takes the adapter's current screen instead of reserving memory, so its pixels are whatever
    // that screen holds.
    chain.screen = screen;
    chain.lost = false;
    return DD_OK;
  }
  // The bytes count against the budget only while the surface is not lost, so they must be
  // reserved again. If that fails, the chain is left lost and unchanged.
  if (!adapter.ReserveVideoMemory(chain.videoBytes)) return DDERR_OUTOFVIDEOMEMORY;
  adapter.StartAsDesktop(chain);
  chain.lost = false;
  // The display starts from the buffer that slot 0 stands for now: with rotation 1 in a chain of
  // two, that is buffer 1.
  chain.displayedBuffer = chain.BufferIndex(0);
  return DD_OK;
}

// ---- Clipper and overlay ----------------------------------------------------------------------

HRESULT SurfaceObject::SetClipper(IDirectDrawClipper* clipper) {
  DisplayAdapter& adapter = RunningAdapter();
  ClipperObject* previous = nullptr;
  {
    std::lock_guard guard(adapter.mutex);
    // The new reference is taken before the old one is dropped, so setting the same clipper again
    // cannot bring its count to zero. Null removes the clipper.
    if (clipper) clipper->AddRef();
    previous = chain_->clipper;
    chain_->clipper = static_cast<ClipperObject*>(clipper);
  }
  if (previous) previous->Release();
  return DD_OK;
}

HRESULT SurfaceObject::UpdateOverlay(RECT* sourceRect, IDirectDrawSurface7* dest, RECT* destRect, DWORD flags,
                                     DDOVERLAYFX* fx) {
  if (flags & ~kOverlayFlagsSupported) return DDERR_UNSUPPORTED;
  if ((flags & DDOVER_SHOW) && (flags & DDOVER_HIDE)) return DDERR_INVALIDPARAMS;
  const bool keyed = flags & DDOVER_KEYDESTOVERRIDE;
  // Checked before the key is read from fx below; a plain show or move may leave fx null.
  if ((keyed || (flags & DDOVER_DDFX)) && (!fx || fx->dwSize != sizeof(DDOVERLAYFX))) return DDERR_INVALIDPARAMS;

  DisplayAdapter& adapter = RunningAdapter();
  std::lock_guard guard(adapter.mutex);
  SurfaceChain& chain = *chain_;
  if (chain.role != SurfaceRole::Overlay || slot_ != 0) return DDERR_NOTAOVERLAYSURFACE;
  if (adapter.IsLost(chain)) return DDERR_SURFACELOST;
  // Hiding needs neither a destination nor rectangles, so it is done before those are checked.
  if (flags & DDOVER_HIDE) {
    adapter.HideOverlay(chain);
    return DD_OK;
  }
  if (!dest) return DDERR_INVALIDPARAMS;
  SurfaceChain& target = *AsObject(dest).chain_;
  if (target.role != SurfaceRole::Primary) return DDERR_INVALIDPARAMS;
  if (adapter.IsLost(target)) return DDERR_SURFACELOST;
  const RECT s = sourceRect ? *sourceRect : WholeRect(chain.width, chain.height);
  // Nothing is clipped for overlays: both rectangles must lie wholly inside their surfaces, though
  // their sizes may differ.
  if (IsEmptyRect(s) || !RectInside(s, chain.width, chain.height)) return DDERR_INVALIDRECT;
  const RECT d = destRect ? *destRect : WholeRect(target.width, target.height);
  if (IsEmptyRect(d) || !RectInside(d, target.width, target.height)) return DDERR_INVALIDRECT;

  // Saved before being overwritten, so OverlayMoved gets both the old and the new place. All
  // checks are done by now, so a refused call leaves the earlier placement intact.
  const RECT previous = chain.overlayDest;
  chain.overlaySource = s;
  chain.overlayDest = d;
  chain.overlayKeyed = keyed;
  chain.overlayKey = keyed ? fx->dckDestColorkey : DDCOLORKEY{};
  // A shown overlay is updated with or without DDOVER_SHOW. A hidden one without that flag only
  // has its placement stored and stays hidden.
  if (adapter.ShownOverlay() == &chain) {
    adapter.OverlayMoved(chain, previous);
  } else if (flags & DDOVER_SHOW) {
    adapter.ShowOverlay(chain);
  }
  return DD_OK;
}

}  // namespace platform::ddraw
