// The objects behind GDI handles: bitmaps and device contexts, kept in one handle table.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gdi/gdi.h"

namespace platform::gdi::detail {

// Frees a bitmap's bits (large-block memory of `bytes` bytes).
struct BlockDeleter {
  std::size_t bytes = 0;
  void operator()(std::uint8_t* bits) const;
};

struct Bitmap {
  PixelMemory memory;
  std::unique_ptr<std::uint8_t, BlockDeleter> storage;
  bool stock = false;
  HDC selectedInto = nullptr;  // guarded by the table's lock
};

enum class DcKind { Screen, Memory, Surface };

struct DeviceContext {
  DcKind kind = DcKind::Memory;
  int width = 0;  // the screen's size and depth (screen contexts)
  int height = 0;
  int bitsPerPixel = 32;
  PixelMemory surface;  // the caller's memory (surface contexts)
  // The selected bitmap (memory contexts); guarded by the table's lock.
  std::shared_ptr<Bitmap> selected;
  HBITMAP selectedHandle = nullptr;
};

// Where a context draws, with a reference that keeps the memory alive for one call.
struct DrawTarget {
  PixelMemory memory;
  std::shared_ptr<const void> keepAlive;
};

// A new black 32-bit bitmap; null when the memory cannot be had.
std::shared_ptr<Bitmap> MakeBitmap(int width, int height);

HDC AddDeviceContext(std::shared_ptr<DeviceContext> context);
HBITMAP AddBitmap(std::shared_ptr<Bitmap> bitmap);
HBITMAP StockBitmap();
bool IsDeviceContext(HDC dc);

HGDIOBJ SelectBitmap(HDC dc, HGDIOBJ object);
bool RemoveDeviceContext(HDC dc, DcKind kind);
bool RemoveBitmap(HGDIOBJ object);

// False for an unknown context or one without memory.
bool AcquireDrawTarget(HDC dc, DrawTarget& target);

}  // namespace platform::gdi::detail
