// Internal: the window hooks installed for each thread, and the calls along a hook chain.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/user/user.h"

namespace platform::user {

struct Hook {
  HHOOK handle = nullptr;
  int type = 0;
  HOOKPROC procedure = nullptr;
  DWORD threadId = 0;
  std::atomic<bool> installed{true};
};

class HookTable {
 public:
  static HookTable& Instance();

  HHOOK Add(int type, HOOKPROC procedure, DWORD threadId);
  bool Remove(HHOOK handle);
  void ForgetThread(DWORD threadId);
  // The installed hooks of one kind for one thread, newest first.
  std::vector<std::shared_ptr<Hook>> Chain(int type, DWORD threadId);

 private:
  HookTable() = default;
  using ChainKey = std::pair<DWORD, int>;  // thread, hook type

  std::mutex lock_;
  std::map<ChainKey, std::vector<std::shared_ptr<Hook>>> chains_;
  std::unordered_map<std::uintptr_t, std::shared_ptr<Hook>> byHandle_;
  std::uintptr_t nextHandle_ = 0x00020010;
};

// Runs the calling thread's hooks of `type` for one message; 0 when it has none. While a
// chain of one type runs on a thread, messages that its procedures cause do not enter that
// chain again.
LRESULT CallHooks(int type, int code, WPARAM wParam, LPARAM lParam);

}  // namespace platform::user
