// Creating, selecting into and deleting device contexts and bitmaps.
#include <memory>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/pixel_codec.h"
#include "platform/user/system_params.h"

using platform::gdi::detail::DcKind;
using platform::gdi::detail::DeviceContext;

HDC GetDC(HWND window) {
  if (window) return nullptr;
  // The size is taken when the context is made; a later mode change does not alter an existing
  // context.
  const auto mode = platform::desktop::CurrentDisplayMode();
  auto context = std::make_shared<DeviceContext>();
  context->kind = DcKind::Screen;
  context->width = mode.width;
  context->height = mode.height;
  context->bitsPerPixel = 32;
  return platform::gdi::detail::AddDeviceContext(std::move(context));
}

int ReleaseDC(HWND window, HDC dc) {
  if (window) return 0;
  // Passing the Screen kind makes the table refuse handles of other contexts, which then answer 0.
  return platform::gdi::detail::RemoveDeviceContext(dc, DcKind::Screen) ? 1 : 0;
}

HDC CreateCompatibleDC(HDC dc) {
  // The model is only checked for being a context; AddDeviceContext selects the default bitmap.
  if (dc && !platform::gdi::detail::IsDeviceContext(dc)) return nullptr;
  auto context = std::make_shared<DeviceContext>();
  context->kind = DcKind::Memory;
  return platform::gdi::detail::AddDeviceContext(std::move(context));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  // A null context is refused here, unlike in CreateCompatibleDC, because no handle in the table
  // is null.
  if (width < 0 || height < 0 || !platform::gdi::detail::IsDeviceContext(dc)) return nullptr;
  // One zero side shrinks both: 0 x 500 becomes 1 x 1.
  if (width == 0 || height == 0) width = height = 1;
  auto bitmap = platform::gdi::detail::MakeBitmap(width, height);
  if (!bitmap) return nullptr;
  return platform::gdi::detail::AddBitmap(std::move(bitmap));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) { return platform::gdi::detail::SelectBitmap(dc, object); }

BOOL DeleteObject(HGDIOBJ object) { return platform::gdi::detail::RemoveBitmap(object) ? TRUE : FALSE; }

// Memory stands for every kind but the screen here, so contexts from CreateMemoryDC are deleted
// this way too.
BOOL DeleteDC(HDC dc) { return platform::gdi::detail::RemoveDeviceContext(dc, DcKind::Memory) ? TRUE : FALSE; }

namespace platform::gdi {

HDC CreateMemoryDC(const PixelMemory& memory) {
  if (!memory.bits || memory.width <= 0 || memory.height <= 0) return nullptr;
  const long rowBytes = static_cast<long>(memory.width) * BytesPerPixel(memory.layout);
  // The pitch may be negative for bottom-up memory, but its size must cover a row: 10 pixels of
  // Rgb888 need 30 bytes, so 32 and -32 pass and 28 fails.
  if (memory.pitch < rowBytes && -memory.pitch < rowBytes) return nullptr;
  auto context = std::make_shared<detail::DeviceContext>();
  context->kind = DcKind::Surface;
  context->surface = memory;
  return detail::AddDeviceContext(std::move(context));
}

bool GetDCMemory(HDC dc, PixelMemory& memory) {
  detail::DrawTarget target;
  if (!detail::AcquireDrawTarget(dc, target)) return false;
  // The reference in the target ends on return, so the caller must keep the bitmap or surface
  // alive while using the pointer.
  memory = target.memory;
  return true;
}

}  // namespace platform::gdi
