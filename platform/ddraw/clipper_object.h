// Internal: a clipper bound to a window. Blits through a surface with a clipper are clipped to
// the surface instead of being refused when their destination leaves it.
#pragma once

#include <atomic>

#include "platform/ddraw/ddraw.h"

namespace platform::ddraw {

class ClipperObject final : public IDirectDrawClipper {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT SetHWnd(DWORD flags, HWND window) override;
  HRESULT GetHWnd(HWND* window) override;

 private:
  ~ClipperObject() override = default;
  std::atomic<ULONG> references_{1};
  std::atomic<HWND> window_{nullptr};
};

}  // namespace platform::ddraw
