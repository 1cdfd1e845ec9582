/*
 * Implements the DirectDraw object: its creation, its capability and mode reports and the making
 * of surfaces. CreateSurface turns a description into a SurfaceRequest with ReadRequest, finds
 * memory with AllocateChain, registers the SurfaceChain with the display adapter and returns a
 * SurfaceObject for the front buffer. chains_ holds plain pointers to the chains made here, so a
 * chain has to leave that list before it is freed. Work on the adapter is done under
 * adapter.mutex; the helpers take no lock and rely on their caller holding it.
 */
#include "platform/ddraw/direct_draw_object.h"

#include <algorithm>
#include <limits>

#include "platform/ddraw/clipper_object.h"
#include "platform/ddraw/display_adapter.h"
#include "platform/ddraw/surface_object.h"

namespace platform::ddraw {
namespace {

// Sides are held to this before they are cast to int.
constexpr DWORD kLargestSide = 32768;
constexpr DWORD DDSD_REFRESHRATE = 0x00040000;

struct SurfaceRequest {
  SurfaceRole role = SurfaceRole::Offscreen;
  SurfaceFormat format = SurfaceFormat::Unknown;
  int width = 0;
  int height = 0;
  // The front buffer is not counted.
  int backBuffers = 0;
  // A wish for video memory may end in system memory; a demand turns a shortage into an error.
  bool wantsVideoMemory = true;
  bool mustBeVideoMemory = false;
};

// Checks a description against what the emulated hardware does; fills the request.
HRESULT ReadRequest(const DisplayAdapter& adapter, const DDSURFACEDESC2& desc, SurfaceRequest& request) {
  const DWORD caps = desc.ddsCaps.dwCaps;
  const bool system = caps & DDSCAPS_SYSTEMMEMORY;
  const bool video = caps & DDSCAPS_VIDEOMEMORY;
  if (system && video) return DDERR_INVALIDCAPS;

  if (caps & DDSCAPS_PRIMARYSURFACE) {
    // Flipping is offered on overlays alone, so a primary asking for it is refused here.
    if (caps & (DDSCAPS_FLIP | DDSCAPS_OVERLAY | DDSCAPS_OFFSCREENPLAIN) || system) return DDERR_INVALIDCAPS;
    const Screen& screen = *adapter.CurrentScreen();
    // Without a width there is no display mode to take the size and format from.
    if (screen.width == 0) return DDERR_GENERIC;
    request.role = SurfaceRole::Primary;
    request.format = screen.format;
    request.width = screen.width;
    request.height = screen.height;
    return DD_OK;
  }

  if (!(desc.dwFlags & DDSD_WIDTH) || !(desc.dwFlags & DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
  if (desc.dwWidth == 0 || desc.dwHeight == 0 || desc.dwWidth > kLargestSide || desc.dwHeight > kLargestSide) {
    return DDERR_INVALIDPARAMS;
  }
  request.width = static_cast<int>(desc.dwWidth);
  request.height = static_cast<int>(desc.dwHeight);
  request.format =
      (desc.dwFlags & DDSD_PIXELFORMAT) ? ClassifyPixelFormat(desc.ddpfPixelFormat) : adapter.CurrentScreen()->format;
  if (request.format == SurfaceFormat::Unknown) return DDERR_INVALIDPIXELFORMAT;

  const DriverProfile& profile = adapter.Profile();
  if (caps & DDSCAPS_OVERLAY) {
    if (!profile.overlays || system) return DDERR_INVALIDCAPS;
    if (!profile.overlayFormats.Contains(request.format)) return DDERR_INVALIDPIXELFORMAT;
    request.role = SurfaceRole::Overlay;
    // wantsVideoMemory keeps its default of true, so AllocateChain does try to reserve.
    request.mustBeVideoMemory = true;
  } else {
    request.role = SurfaceRole::Offscreen;
    request.mustBeVideoMemory = video;
    request.wantsVideoMemory = !system;
  }

  // A back buffer count and DDSCAPS_FLIP go together: a count above 0 without FLIP is refused,
  // while an explicit 0 is accepted.
  const bool countGiven = desc.dwFlags & DDSD_BACKBUFFERCOUNT;
  if (caps & DDSCAPS_FLIP) {
    if (!(caps & DDSCAPS_COMPLEX) || !countGiven || desc.dwBackBufferCount == 0) return DDERR_INVALIDPARAMS;
    if (request.role != SurfaceRole::Overlay) return DDERR_INVALIDCAPS;
    // Compared as unsigned numbers before the cast, so a huge count cannot turn into a negative
    // int.
    if (desc.dwBackBufferCount > static_cast<DWORD>(profile.maxBackBuffers)) return DDERR_INVALIDCAPS;
    request.backBuffers = static_cast<int>(desc.dwBackBufferCount);
  } else if (countGiven && desc.dwBackBufferCount != 0) {
    return DDERR_INVALIDPARAMS;
  }
  return DD_OK;
}

// Tries to place one buffer in memory lent by the backend. The buffers of a chain share one pitch,
// so a lent screen with another pitch or size is turned down. On false the caller allocates
// ordinary memory.
bool BorrowScreenMemory(PresentBackend& backend, const SurfaceChain& chain, PixelBuffer& buffer) {
  std::shared_ptr<desktop::LentScreen> lent = backend.LendScreen(chain.width, chain.height);
  if (!lent || lent->width() != chain.width || lent->height() != chain.height || lent->pitch() != chain.pitch) {
    return false;
  }
  return buffer.Borrow(std::move(lent), static_cast<std::size_t>(chain.pitch) * static_cast<std::size_t>(chain.height));
}

// Memory for the chain: video memory when wanted and available, else system memory.
HRESULT AllocateChain(DisplayAdapter& adapter, const SurfaceRequest& request, SurfaceChain& chain) {
  const int count = request.backBuffers + 1;
  // 64 bits are needed: 32768 rows of 32768 four-byte pixels already take 4 GiB.
  const std::uint64_t bytesPerBuffer = static_cast<std::uint64_t>(chain.pitch) * chain.height;
  // Reserved for the whole chain at once, so it cannot end up half in video memory. With a pitch
  // of 4096 and 768 rows a buffer takes 3145728 bytes, and two back buffers bring the reservation
  // to 9437184.
  chain.videoMemory = request.wantsVideoMemory && adapter.ReserveVideoMemory(bytesPerBuffer * count);
  if (request.mustBeVideoMemory && !chain.videoMemory) return DDERR_OUTOFVIDEOMEMORY;
  // Kept with the chain so that the amount given back equals the amount reserved.
  chain.videoBytes = chain.videoMemory ? bytesPerBuffer * count : 0;
  chain.buffers.resize(count);
  const Screen& screen = *adapter.CurrentScreen();
  // Lending is considered for an overlay that matches the screen's size and the 32-bit layout, the
  // case that needs neither scaling nor conversion.
  const bool mayBorrow = request.role == SurfaceRole::Overlay && chain.width == screen.width &&
                         chain.height == screen.height &&
                         SameMemoryLayout(request.format, SurfaceFormat::Xrgb8888) && adapter.Backend();
  for (PixelBuffer& buffer : chain.buffers) {
    // An overlay the backend can show as it stands lives in the backend's memory.
    if (mayBorrow && BorrowScreenMemory(*adapter.Backend(), chain, buffer)) continue;
    if (!buffer.Allocate(bytesPerBuffer)) {
      // The chain is not registered yet, so the reservation has to be undone here.
      if (chain.videoMemory) adapter.ReturnVideoMemory(chain.videoBytes);
      return chain.videoMemory ? DDERR_OUTOFVIDEOMEMORY : DDERR_OUTOFMEMORY;
    }
  }
  return DD_OK;
}

void FillCaps(const DriverProfile& profile, std::uint64_t used, bool overlayShown, DDCAPS& caps) {
  std::memset(&caps, 0, sizeof(caps));
  caps.dwSize = sizeof(DDCAPS);
  caps.dwCaps = DDCAPS_BLT | DDCAPS_BLTCOLORFILL | DDCAPS_BLTSTRETCH | DDCAPS_COLORKEY;
  if (profile.overlays) {
    caps.dwCaps |= DDCAPS_OVERLAY | DDCAPS_OVERLAYSTRETCH;
    // One YUV format is enough to report FourCC overlays.
    if (profile.overlayFormats.Contains(SurfaceFormat::Uyvy) || profile.overlayFormats.Contains(SurfaceFormat::Yuy2)) {
      caps.dwCaps |= DDCAPS_OVERLAYFOURCC;
    }
    caps.dwCKeyCaps = DDCKEYCAPS_DESTOVERLAY;
    caps.dwMaxVisibleOverlays = 1;
    caps.dwCurrVisibleOverlays = overlayShown ? 1 : 0;
  }
  if (profile.flipIntervals) caps.dwCaps2 = DDCAPS2_FLIPINTERVAL;
  // The fields have 32 bits, so larger amounts are reported as 0xFFFFFFFF instead of wrapping: 4
  // GiB would otherwise read as 0.
  const std::uint64_t limit = std::numeric_limits<DWORD>::max();
  caps.dwVidMemTotal = static_cast<DWORD>(std::min(profile.videoMemoryBytes, limit));
  // The inner min keeps the unsigned subtraction from wrapping when more is in use than the
  // profile states; the result is then 0.
  caps.dwVidMemFree =
      static_cast<DWORD>(std::min(profile.videoMemoryBytes - std::min(used, profile.videoMemoryBytes), limit));
}

}  // namespace

HRESULT DirectDrawObject::QueryInterface(REFIID iid, void** object) {
  if (!object) return DDERR_INVALIDPARAMS;
  *object = nullptr;
  // Version 7 is refused when the driver profile does not offer it, even though the object has its
  // methods.
  const bool wanted = iid == IID_IUnknown || (iid == IID_IDirectDraw7 && offersVersion7_);
  if (!wanted) return E_NOINTERFACE;
  AddRef();
  *object = static_cast<IDirectDraw7*>(this);
  return S_OK;
}

ULONG DirectDrawObject::AddRef() { return ++references_; }

ULONG DirectDrawObject::Release() {
  // An object let go after its platform process ended (held by a static that goes at exit)
  // finds no display to take it from: it only goes.
  DisplayAdapter* adapter = RunningAdapterIfAny();
  {
    // Starts without a mutex, so the same block runs with or without an adapter. The lock is held
    // across the count and the teardown of the chains.
    std::unique_lock<std::mutex> guard;
    if (adapter) guard = std::unique_lock(adapter->mutex);
    ULONG left = --references_;
    if (left != 0) return left;
    // The surfaces made from this object end with it; their objects stay valid but lost.
    for (SurfaceChain* chain : chains_) {
      if (adapter) {
        adapter->Destroy(*chain);
      } else {
        chain->destroyed = true;
      }
      // Surface objects can outlive this one; clearing the owner keeps their chains from pointing
      // at freed memory.
      chain->owner = nullptr;
    }
    chains_.clear();
  }
  // Runs after the block has released the mutex.
  delete this;
  return 0;
}

HRESULT DirectDrawObject::SetCooperativeLevel(HWND window, DWORD flags) {
  if (!(flags & DDSCL_NORMAL) || (flags & (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE))) return DDERR_INVALIDPARAMS;
  DisplayAdapter& adapter = RunningAdapter();
  std::lock_guard guard(adapter.mutex);
  window_ = window;
  cooperativeLevel_ = flags;
  return DD_OK;
}

HRESULT DirectDrawObject::GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) {
  if (!driverCaps && !emulationCaps) return DDERR_INVALIDPARAMS;
  // Both blocks are checked before either is written, so a refused call changes nothing.
  if ((driverCaps && driverCaps->dwSize != sizeof(DDCAPS)) ||
      (emulationCaps && emulationCaps->dwSize != sizeof(DDCAPS))) {
    return DDERR_INVALIDPARAMS;
  }
  DisplayAdapter& adapter = RunningAdapter();
  std::lock_guard guard(adapter.mutex);
  if (driverCaps)
    FillCaps(adapter.Profile(), adapter.VideoMemoryUsed(), adapter.ShownOverlay() != nullptr, *driverCaps);
  // Apart from its size the emulation block is all zeros: no capability is reported as emulated.
  if (emulationCaps) {
    std::memset(emulationCaps, 0, sizeof(DDCAPS));
    emulationCaps->dwSize = sizeof(DDCAPS);
  }
  return DD_OK;
}

HRESULT DirectDrawObject::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) {
  if (!surface) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  // The result was set to null first, so a refused call leaves no stale pointer. Aggregation
  // through outer is not supported.
  if (!desc || outer || desc->dwSize != sizeof(DDSURFACEDESC2) || !(desc->dwFlags & DDSD_CAPS)) {
    return DDERR_INVALIDPARAMS;
  }
  DisplayAdapter& adapter = RunningAdapter();
  std::lock_guard guard(adapter.mutex);
  // The primary takes its size, format and pitch from the current screen, so that has to be up to
  // date before ReadRequest looks at it.
  if (desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) adapter.SyncWithDesktop();
  SurfaceRequest request;
  if (HRESULT hr = ReadRequest(adapter, *desc, request); FAILED(hr)) return hr;

  auto chain = std::make_shared<SurfaceChain>();
  chain->role = request.role;
  chain->format = request.format;
  chain->width = request.width;
  chain->height = request.height;
  if (request.role == SurfaceRole::Primary) {
    // A primary gets no buffers of its own; it keeps hold of the adapter's screen and uses its
    // pitch. No video memory is reserved for it.
    chain->screen = adapter.CurrentScreen();
    chain->pitch = chain->screen->pitch;
    chain->videoMemory = true;
  } else {
    chain->pitch = PitchFor(request.format, request.width);
    if (HRESULT hr = AllocateChain(adapter, request, *chain); FAILED(hr)) return hr;
    adapter.StartAsDesktop(*chain);
  }
  // The chain enters the lists after the steps that can fail, so the returns above have no
  // registration to undo.
  chain->owner = this;
  chains_.push_back(chain.get());
  adapter.Register(*chain);
  // Just the front buffer gets its object here, recorded as node 0 of the chain.
  auto* front = new SurfaceObject(chain, 0);
  chain->nodes[0] = front;
  *surface = front;
  return DD_OK;
}

HRESULT DirectDrawObject::CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) {
  if (!clipper) return DDERR_INVALIDPARAMS;
  *clipper = nullptr;
  // A clipper touches no adapter state, so no lock is needed; it is created with the one reference
  // that the caller receives.
  if (flags != 0 || outer) return DDERR_INVALIDPARAMS;
  *clipper = new ClipperObject();
  return DD_OK;
}

HRESULT DirectDrawObject::GetDisplayMode(DDSURFACEDESC2* desc) {
  if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  DisplayAdapter& adapter = RunningAdapter();
  std::lock_guard guard(adapter.mutex);
  // Brings the mode up to date before it is read, as the desktop may have changed since the last
  // call.
  adapter.SyncWithDesktop();
  const Screen& screen = *adapter.CurrentScreen();
  // Replaces the caller's flags; fields not named here keep what the caller left in them.
  desc->dwFlags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
  desc->dwWidth = static_cast<DWORD>(screen.width);
  desc->dwHeight = static_cast<DWORD>(screen.height);
  desc->lPitch = static_cast<LONG>(screen.pitch);
  desc->dwRefreshRate = static_cast<DWORD>(adapter.RefreshRate());
  desc->ddpfPixelFormat = DescribeFormat(screen.format);
  return DD_OK;
}

}  // namespace platform::ddraw

HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** directDraw, IUnknown* outer) {
  using namespace platform::ddraw;
  if (!directDraw) return DDERR_INVALIDPARAMS;
  *directDraw = nullptr;
  if (driver || outer) return DDERR_INVALIDPARAMS;
  DisplayAdapter& adapter = RunningAdapter();
  // Copied out under the lock, so that the object can be created after the mutex is released.
  bool offersVersion7 = false;
  {
    std::lock_guard guard(adapter.mutex);
    adapter.SyncWithDesktop();
    offersVersion7 = adapter.Profile().directDraw7;
  }
  *directDraw = new DirectDrawObject(offersVersion7);
  return DD_OK;
}
