// Internal: the DirectDraw object. Releasing it ends every surface made from it.
#pragma once

#include <atomic>
#include <vector>

#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/surface_chain.h"

namespace platform::ddraw {

class DirectDrawObject final : public IDirectDraw7 {
 public:
  explicit DirectDrawObject(bool offersVersion7) : offersVersion7_(offersVersion7) {}

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) override;
  HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) override;
  HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) override;
  HRESULT GetDisplayMode(DDSURFACEDESC2* desc) override;

  // With the adapter's mutex held.
  void Adopt(SurfaceChain& chain) { chains_.push_back(&chain); }
  void Forget(SurfaceChain& chain) { std::erase(chains_, &chain); }

 private:
  ~DirectDrawObject() override = default;

  const bool offersVersion7_;
  std::atomic<ULONG> references_{1};
  std::vector<SurfaceChain*> chains_;  // guarded by the adapter's mutex
  HWND window_ = nullptr;
  DWORD cooperativeLevel_ = 0;
};

}  // namespace platform::ddraw
