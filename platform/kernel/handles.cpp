// The process-wide handle table and the per-thread last error.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "platform/kernel/kernel.h"
#include "platform/kernel/kernel_object.h"

namespace platform::kernel {
namespace {

// Set when the table goes at exit; plain data, so it can still be read after that.
std::atomic<bool> g_tableGone{false};

struct HandleTable {
  ~HandleTable() { g_tableGone.store(true); }
  std::mutex lock;  // guards objects and next
  std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
  std::uintptr_t next = 0x100;
};

HandleTable& Table() {
  static HandleTable table;
  // A handle used after the table went (an object closing its handles too late at exit) is a
  // fault of the teardown order: say so instead of reading a destroyed table.
  if (g_tableGone.load()) {
    std::fputs("vellora: a kernel handle was used after the platform's handle table was torn down\n", stderr);
    std::abort();
  }
  return table;
}

thread_local DWORD t_lastError = 0;

}  // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  std::uintptr_t value = table.next;
  table.next += 4;
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == table.objects.end() ? nullptr : it->second;
}

std::shared_ptr<KernelObject> RemoveHandle(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == table.objects.end()) return nullptr;
  std::shared_ptr<KernelObject> object = std::move(it->second);
  table.objects.erase(it);
  return object;
}

DWORD& LastError() { return t_lastError; }

void BuildHandleTable() { Table(); }

}  // namespace platform::kernel

BOOL CloseHandle(HANDLE handle) {
  // The object is destroyed (if this was its last reference) outside the table lock.
  std::shared_ptr<platform::kernel::KernelObject> released = platform::kernel::RemoveHandle(handle);
  if (!released) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD GetLastError() { return platform::kernel::LastError(); }
void SetLastError(DWORD error) { platform::kernel::LastError() = error; }
