// Interface identifiers and the reference-counted base of interface objects, shaped like the
// component object model (no registration, no marshalling).
#pragma once

#include "platform/guid.h"
#include "platform/wintypes.h"

constexpr IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class IUnknown {
 public:
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;  // objects end through Release
};
