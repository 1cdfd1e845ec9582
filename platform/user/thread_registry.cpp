// The queues of all threads: created on a thread's first use of the window system, closed
// (with the thread's windows and hooks) when the thread ends.
#include <unordered_map>

#include "platform/kernel/kernel.h"
#include "platform/user/hook_table.h"
#include "platform/user/thread_queue.h"
#include "platform/user/window_manager.h"

namespace platform::user {
namespace {

struct QueueRegistry {
  std::mutex lock;
  std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
};

QueueRegistry& Registry() {
  static QueueRegistry* registry = new QueueRegistry();
  return *registry;
}

// Owns the thread's queue; its destructor runs when the thread ends.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  bool ended = false;
  ~QueueHolder() {
    ended = true;
    if (!queue) return;
    DWORD threadId = queue->ThreadId();
    {
      std::lock_guard guard(Registry().lock);
      Registry().queues.erase(threadId);
    }
    WindowManager::Instance().ForgetThread(threadId);
    HookTable::Instance().ForgetThread(threadId);
    queue->Close();
  }
};
thread_local QueueHolder t_holder;

}  // namespace

std::shared_ptr<ThreadQueue> CurrentQueue() {
  if (t_holder.queue) return t_holder.queue;
  auto queue = std::make_shared<ThreadQueue>(GetCurrentThreadId());
  if (t_holder.ended) return queue;  // called while the thread ends: a queue nobody can reach
  {
    std::lock_guard guard(Registry().lock);
    Registry().queues[queue->ThreadId()] = queue;
  }
  t_holder.queue = queue;
  return queue;
}

std::shared_ptr<ThreadQueue> FindQueue(DWORD threadId) {
  std::lock_guard guard(Registry().lock);
  auto it = Registry().queues.find(threadId);
  return it == Registry().queues.end() ? nullptr : it->second;
}

}  // namespace platform::user
