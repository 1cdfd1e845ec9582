// Internal: one surface of a chain (the front buffer, or a back buffer obtained through
// GetAttachedSurface). Releasing the front buffer ends the whole chain.
#pragma once

#include <atomic>
#include <memory>

#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/surface_chain.h"

namespace platform::ddraw {

class DisplayAdapter;

// A handle on one slot of a shared chain: size, format and clipper live in the chain, so objects
// of the same chain see each other's changes, while each object counts its own references.
class SurfaceObject final : public IDirectDrawSurface7 {
 public:
  // `chain` must not be null: BoundWindow and BltToWindow dereference it without a test.
  SurfaceObject(std::shared_ptr<SurfaceChain> chain, int slot) : chain_(std::move(chain)), slot_(slot) {}

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx) override;
  HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags) override;
  HRESULT Flip(IDirectDrawSurface7* target, DWORD flags) override;
  HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** attached) override;
  HRESULT GetCaps(DDSCAPS2* caps) override;
  HRESULT GetDC(HDC* dc) override;
  HRESULT ReleaseDC(HDC dc) override;
  HRESULT GetPixelFormat(DDPIXELFORMAT* format) override;
  HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override;
  HRESULT IsLost() override;
  HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) override;
  HRESULT Unlock(RECT* rect) override;
  HRESULT Restore() override;
  HRESULT SetClipper(IDirectDrawClipper* clipper) override;
  HRESULT UpdateOverlay(RECT* sourceRect, IDirectDrawSurface7* dest, RECT* destRect, DWORD flags,
                        DDOVERLAYFX* fx) override;

 private:
  // Private, so outside code can neither delete an object nor put one on the stack.
  ~SurfaceObject() override = default;
  HRESULT ColourFill(DisplayAdapter& adapter, const RECT& dest, const DDBLTFX* fx);
  HRESULT CopyOrStretch(DisplayAdapter& adapter, const RECT& dest, SurfaceObject& source, const RECT& sourceRect);
  DWORD CapsLocked(const DisplayAdapter& adapter) const;
  // Windowed use (window_blt.cpp): the window of a primary's clipper, and a Blt into it.
  HWND BoundWindow();
  // Takes the adapter's mutex itself, so the caller must not hold it; BoundWindow has let it go by
  // the time it returns.
  HRESULT BltToWindow(HWND window, const RECT* destRect, SurfaceObject& source, const RECT* sourceRect, DWORD flags);

  // Shared, so the chain lives at least as long as any surface object that points to it.
  std::shared_ptr<SurfaceChain> chain_;
  // Picks this surface's memory and access state within the chain; fixed for the object's life.
  const int slot_;
  // Starts at one: the creator already owns a reference.
  std::atomic<ULONG> references_{1};
};

}  // namespace platform::ddraw
