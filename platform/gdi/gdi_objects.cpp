// The handle table of GDI objects. One lock guards the table and every selection; drawing
// itself works on a snapshot of the target memory outside the lock.
#include "platform/gdi/gdi_objects.h"

#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <variant>

#include "platform/gdi/large_block.h"

namespace platform::gdi::detail {
namespace {

using Object = std::variant<std::shared_ptr<DeviceContext>, std::shared_ptr<Bitmap>>;

struct HandleTable {
  std::mutex lock;
  std::unordered_map<std::uintptr_t, Object> objects;
  std::uintptr_t nextHandle = 0x10000;
  HBITMAP stockBitmap = nullptr;

  // Handles count upwards and are not recycled, so a stale handle finds nothing instead of a newer
  // object. The caller must hold the lock.
  std::uintptr_t Allocate() {
    std::uintptr_t handle = nextHandle;
    nextHandle += 4;
    return handle;
  }
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

std::uintptr_t Key(const void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }

// The caller must hold the table's lock. Contexts and bitmaps share one key space, so a handle of
// the other kind answers null just like an unknown one. The returned reference keeps the object
// alive even after its entry is erased.
template <typename T>
std::shared_ptr<T> FindLocked(HandleTable& table, const void* handle) {
  auto found = table.objects.find(Key(handle));
  if (found == table.objects.end()) return nullptr;
  if (auto* object = std::get_if<std::shared_ptr<T>>(&found->second)) return *object;
  return nullptr;
}

// Makes the default bitmap on first need and reuses it for the table's life. Many contexts may
// have it selected at once, which is why selection does not record an owner for stock bitmaps.
HBITMAP StockBitmapLocked(HandleTable& table) {
  if (!table.stockBitmap) {
    auto bitmap = MakeBitmap(1, 1);
    bitmap->stock = true;
    std::uintptr_t handle = table.Allocate();
    table.objects.emplace(handle, bitmap);
    table.stockBitmap = reinterpret_cast<HBITMAP>(handle);
  }
  return table.stockBitmap;
}

}  // namespace

void BlockDeleter::operator()(std::uint8_t* bits) const { FreeBlock(bits, bytes); }

std::shared_ptr<Bitmap> MakeBitmap(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  // The product is formed in 64 bits: 50000 x 50000 pixels take 10,000,000,000 bytes, which would
  // overflow a 32-bit int.
  const std::uint64_t bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
  if (bytes > std::numeric_limits<std::size_t>::max() / 2) return nullptr;
  // Large blocks are mapped zeroed: a large black bitmap costs no memory until drawn into.
  const auto size = static_cast<std::size_t>(bytes);
  auto* bits = static_cast<std::uint8_t*>(AllocateBlock(size));
  if (!bits) return nullptr;
  // Small blocks come from operator new with undefined contents, so they must be blackened here.
  if (size < kLargeBlockBytes) std::memset(bits, 0, size);
  auto bitmap = std::make_shared<Bitmap>();
  // The deleter carries the size because FreeBlock uses it to tell how the block was obtained.
  bitmap->storage = std::unique_ptr<std::uint8_t, BlockDeleter>(bits, BlockDeleter{size});
  bitmap->memory = PixelMemory{bits, width, height, static_cast<long>(width) * 4, PixelLayout::Xrgb8888};
  return bitmap;
}

HDC AddDeviceContext(std::shared_ptr<DeviceContext> context) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  // Done under the same lock as the insertion, so a memory context has a bitmap selected before
  // its handle is known to anyone.
  if (context->kind == DcKind::Memory) {
    context->selectedHandle = StockBitmapLocked(table);
    context->selected = FindLocked<Bitmap>(table, context->selectedHandle);
  }
  std::uintptr_t handle = table.Allocate();
  table.objects.emplace(handle, std::move(context));
  return reinterpret_cast<HDC>(handle);
}

HBITMAP AddBitmap(std::shared_ptr<Bitmap> bitmap) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  std::uintptr_t handle = table.Allocate();
  table.objects.emplace(handle, std::move(bitmap));
  return reinterpret_cast<HBITMAP>(handle);
}

HBITMAP StockBitmap() {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  return StockBitmapLocked(table);
}

bool IsDeviceContext(HDC dc) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  return FindLocked<DeviceContext>(table, dc) != nullptr;
}

HGDIOBJ SelectBitmap(HDC dc, HGDIOBJ object) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  auto context = FindLocked<DeviceContext>(table, dc);
  auto bitmap = FindLocked<Bitmap>(table, object);
  if (!context || !bitmap || context->kind != DcKind::Memory) return nullptr;
  // A bitmap belongs to at most one context at a time; selecting it again into the same context is
  // allowed.
  if (!bitmap->stock && bitmap->selectedInto && bitmap->selectedInto != dc) return nullptr;
  HGDIOBJ previous = context->selectedHandle;
  // Release the old bitmap before claiming the new one. When both are the same bitmap, the reverse
  // order would leave it selected but without an owner, and RemoveBitmap would then delete it.
  if (context->selected && !context->selected->stock) context->selected->selectedInto = nullptr;
  if (!bitmap->stock) bitmap->selectedInto = dc;
  context->selected = std::move(bitmap);
  context->selectedHandle = object;
  return previous;
}

bool RemoveDeviceContext(HDC dc, DcKind kind) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  auto context = FindLocked<DeviceContext>(table, dc);
  // Compares only whether both are screen kinds, so Memory and Surface contexts are
  // interchangeable here.
  if (!context || (kind == DcKind::Screen) != (context->kind == DcKind::Screen)) return false;
  // Without this the bitmap would keep naming a deleted context and could be neither deleted nor
  // selected elsewhere.
  if (context->selected && !context->selected->stock) context->selected->selectedInto = nullptr;
  table.objects.erase(Key(dc));
  return true;
}

bool RemoveBitmap(HGDIOBJ object) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  auto bitmap = FindLocked<Bitmap>(table, object);
  if (!bitmap) return false;
  // Reports success but keeps the entry, since contexts made later still select this bitmap by its
  // handle.
  if (bitmap->stock) return true;
  if (bitmap->selectedInto) return false;
  // Drops the table's reference; the bits go once no running draw holds the bitmap.
  table.objects.erase(Key(object));
  return true;
}

bool AcquireDrawTarget(HDC dc, DrawTarget& target) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  auto context = FindLocked<DeviceContext>(table, dc);
  if (!context) return false;
  switch (context->kind) {
    case DcKind::Screen:
      return false;
    case DcKind::Surface:
      if (!context->surface.bits) return false;
      target.memory = context->surface;
      // This keeps the context object alive, not the caller's surface memory, which the caller
      // must hold until drawing ends.
      target.keepAlive = context;
      return true;
    case DcKind::Memory:
      if (!context->selected) return false;
      target.memory = context->selected->memory;
      // Holding the bitmap rather than the context lets another thread select a different one or
      // delete this one while a draw goes on.
      target.keepAlive = context->selected;
      return true;
  }
  return false;
}

}  // namespace platform::gdi::detail
