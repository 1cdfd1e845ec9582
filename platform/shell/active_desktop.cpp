// The shell's settings and the component library. This desktop has no Active Desktop: the
// desktop never shows HTML and the object cannot be created.
#include <cstring>

#include "platform/shell/shell.h"

const CLSID CLSID_ActiveDesktop = {0x75048700, 0xEF1F, 0x11D0, {0x98, 0x88, 0x00, 0x60, 0x97, 0xDE, 0xAC, 0xF9}};
const IID IID_IActiveDesktop = {0xF490EB00, 0x1240, 0x11D1, {0x98, 0x88, 0x00, 0x60, 0x97, 0xDE, 0xAC, 0xF9}};

namespace {
thread_local int t_componentLibraryUsers = 0;
}  // namespace

void SHGetSettings(SHELLFLAGSTATE* state, DWORD mask) {
  if (!state) return;
  if (mask & SSF_DESKTOPHTML) state->fDesktopHTML = 0;
}

HRESULT CoInitialize(void*) {
  return t_componentLibraryUsers++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  if (t_componentLibraryUsers > 0) --t_componentLibraryUsers;
}

HRESULT CoCreateInstance(const CLSID&, void*, DWORD, const IID&, void** object) {
  if (object) *object = nullptr;
  return REGDB_E_CLASSNOTREG;
}
