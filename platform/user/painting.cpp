// Invalidation and WM_PAINT: at most one WM_PAINT waits in a window's queue at a time.
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/user/paint.h"

namespace {

struct PendingPaint {
  bool erase = false;
};

// Windows with a WM_PAINT on its way, and whether they asked for an erase.
struct PaintRequests {
  std::mutex lock;
  std::unordered_map<HWND, PendingPaint> pending;  // guarded by `lock`
};

PaintRequests& Requests() {
  static PaintRequests* requests = new PaintRequests();
  return *requests;
}

// Takes the window's pending request away; whether an erase was asked for.
bool TakeRequest(HWND window) {
  PaintRequests& requests = Requests();
  std::lock_guard guard(requests.lock);
  auto found = requests.pending.find(window);
  if (found == requests.pending.end()) return false;
  const bool erase = found->second.erase;
  requests.pending.erase(found);
  return erase;
}

}  // namespace

BOOL InvalidateRect(HWND window, const RECT*, BOOL erase) {
  if (!IsWindow(window)) return FALSE;
  PaintRequests& requests = Requests();
  {
    std::lock_guard guard(requests.lock);
    auto [entry, added] = requests.pending.try_emplace(window);
    entry->second.erase = entry->second.erase || erase;
    if (!added) return TRUE;
  }
  if (PostMessage(window, WM_PAINT, 0, 0)) return TRUE;
  TakeRequest(window);
  return FALSE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (!paint || !IsWindow(window)) return nullptr;
  std::memset(paint, 0, sizeof(*paint));
  const bool erase = TakeRequest(window);
  GetClientRect(window, &paint->rcPaint);
  paint->fErase = erase && SendMessage(window, WM_ERASEBKGND, 0, 0) == 0 ? TRUE : FALSE;
  return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) { return paint ? TRUE : FALSE; }
