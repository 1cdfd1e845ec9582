// Window hooks: the table of installed hooks and the calls along a chain.
#include "platform/user/hook_table.h"

#include <algorithm>

#include "platform/kernel/kernel.h"
#include "platform/user/thread_queue.h"

namespace platform::user {
namespace {

// The chains running on this thread, innermost last, each with the place reached.
struct RunningChain {
  // Compared by IsRunning to keep a chain from being entered again on the same thread.
  int type;
  // A copy of the chain taken at the start; the shared pointers keep a hook alive even if it is
  // removed during the run.
  std::vector<std::shared_ptr<Hook>> hooks;
  // Index of the hook whose procedure is being called; CallNextHookEx continues one past it.
  std::size_t position;
};
// Chains of different types can nest, for example when a WH_GETMESSAGE procedure sends a message
// that starts the WH_CALLWNDPROC chain.
thread_local std::vector<RunningChain> t_running;

bool IsRunning(int type) {
  return std::any_of(t_running.begin(), t_running.end(), [&](const RunningChain& c) { return c.type == type; });
}

// Calls the first installed hook at or after `from` of the innermost running chain.
LRESULT CallFrom(std::size_t from, int code, WPARAM wParam, LPARAM lParam) {
  // Kept as an index, not a reference: a nested CallHooks may push onto t_running and move its
  // elements.
  std::size_t chain = t_running.size() - 1;
  for (std::size_t i = from; i < t_running[chain].hooks.size(); ++i) {
    std::shared_ptr<Hook> hook = t_running[chain].hooks[i];
    // Passes over hooks removed since the chain was copied.
    if (!hook->installed.load()) continue;
    std::size_t previous = t_running[chain].position;
    t_running[chain].position = i;
    LRESULT result = hook->procedure(code, wParam, lParam);
    // Puts the caller's place back, so a procedure that calls CallNextHookEx twice reaches the
    // same next hook both times.
    t_running[chain].position = previous;
    return result;
  }
  return 0;
}

}  // namespace

HookTable& HookTable::Instance() {
  static HookTable* table = new HookTable();
  return *table;
}

HHOOK HookTable::Add(int type, HOOKPROC procedure, DWORD threadId) {
  std::lock_guard guard(lock_);
  auto hook = std::make_shared<Hook>();
  hook->handle = reinterpret_cast<HHOOK>(nextHandle_);
  // Handles count up in twos, 0x00020010 then 0x00020012, and a removed hook's handle is not
  // handed out again.
  nextHandle_ += 2;
  hook->type = type;
  hook->procedure = procedure;
  hook->threadId = threadId;
  auto& chain = chains_[{threadId, type}];
  // Inserting at the front keeps the newest hook first in the chain.
  chain.insert(chain.begin(), hook);
  byHandle_.emplace(reinterpret_cast<std::uintptr_t>(hook->handle), hook);
  return hook->handle;
}

bool HookTable::Remove(HHOOK handle) {
  std::lock_guard guard(lock_);
  auto it = byHandle_.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == byHandle_.end()) return false;
  std::shared_ptr<Hook> hook = it->second;
  byHandle_.erase(it);
  // Erasing from the tables does not reach chains already copied by a running call; the cleared
  // flag does.
  hook->installed.store(false);
  auto chain = chains_.find({hook->threadId, hook->type});
  if (chain != chains_.end()) {
    std::erase(chain->second, hook);
    if (chain->second.empty()) chains_.erase(chain);
  }
  return true;
}

void HookTable::ForgetThread(DWORD threadId) {
  std::lock_guard guard(lock_);
  for (auto it = chains_.begin(); it != chains_.end();) {
    if (it->first.first != threadId) {
      ++it;
      continue;
    }
    for (auto& hook : it->second) {
      hook->installed.store(false);
      byHandle_.erase(reinterpret_cast<std::uintptr_t>(hook->handle));
    }
    it = chains_.erase(it);
  }
}

std::vector<std::shared_ptr<Hook>> HookTable::Chain(int type, DWORD threadId) {
  std::lock_guard guard(lock_);
  auto it = chains_.find({threadId, type});
  return it == chains_.end() ? std::vector<std::shared_ptr<Hook>>{} : it->second;
}

LRESULT CallHooks(int type, int code, WPARAM wParam, LPARAM lParam) {
  if (IsRunning(type)) return 0;
  // Chain returns a copy and releases the table's lock, so a hook procedure may install or remove
  // hooks.
  std::vector<std::shared_ptr<Hook>> hooks = HookTable::Instance().Chain(type, GetCurrentThreadId());
  if (hooks.empty()) return 0;
  t_running.push_back(RunningChain{type, std::move(hooks), 0});
  LRESULT result = CallFrom(0, code, wParam, lParam);
  t_running.pop_back();
  return result;
}

}  // namespace platform::user

using namespace platform::user;

HHOOK SetWindowsHookEx(int hookType, HOOKPROC procedure, HINSTANCE, DWORD threadId) {
  if (hookType != WH_GETMESSAGE && hookType != WH_CALLWNDPROC) {
    SetLastError(ERROR_INVALID_HOOK_FILTER);
    return nullptr;
  }
  if (!procedure) {
    SetLastError(ERROR_INVALID_FILTER_PROC);
    return nullptr;
  }
  // The hooked thread must have a queue (the calling thread gets one now), so that its hooks
  // go when it ends.
  if (threadId == GetCurrentThreadId()) CurrentQueue();
  // Thread id 0 is refused, so each hook belongs to one specific thread.
  if (threadId == 0 || !FindQueue(threadId)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return HookTable::Instance().Add(hookType, procedure, threadId);
}

LRESULT CallNextHookEx(HHOOK, int code, WPARAM wParam, LPARAM lParam) {
  if (t_running.empty()) return 0;
  // The handle argument is ignored; the innermost running chain knows the place. From the hook at
  // position 0, the search resumes at 1.
  return CallFrom(t_running.back().position + 1, code, wParam, lParam);
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  if (!HookTable::Instance().Remove(hook)) {
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
  }
  return TRUE;
}
