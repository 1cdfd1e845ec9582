/*
 * Keeps a window handle in a reference-counted clipper, which starts with one reference and
 * deletes itself when the last is released.
 */
#include "platform/ddraw/clipper_object.h"

namespace platform::ddraw {

HRESULT ClipperObject::QueryInterface(REFIID iid, void** object) {
  if (!object) return DDERR_INVALIDPARAMS;
  *object = nullptr;
  if (!(iid == IID_IUnknown)) return E_NOINTERFACE;
  AddRef();
  *object = static_cast<IUnknown*>(this);
  return S_OK;
}

ULONG ClipperObject::AddRef() { return ++references_; }

ULONG ClipperObject::Release() {
  // The count is kept in a local because the member is gone after the delete.
  ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT ClipperObject::SetHWnd(DWORD flags, HWND window) {
  if (flags != 0) return DDERR_INVALIDPARAMS;
  window_ = window;
  return DD_OK;
}

HRESULT ClipperObject::GetHWnd(HWND* window) {
  if (!window) return DDERR_INVALIDPARAMS;
  *window = window_;
  return DD_OK;
}

}  // namespace platform::ddraw
