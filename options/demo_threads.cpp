#include "options/demo_threads.h"

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <vector>

#include "options/demo_transition.h"
#include "platform/kernel/kernel.h"

namespace {

// The ids of the threads started last; the page posts to them.
std::atomic<DWORD> g_controllerThreadId{0};
std::atomic<DWORD> g_workerThreadId{0};

// How long StartDemoThreads waits for a new thread's queue (real time).
constexpr auto kQueueWait = std::chrono::seconds(5);

}  // namespace

// What the two threads of one pair share. Each thread posts to its own partner, so that a pair
// still finishing a demo never reaches a newer pair.
struct DemoThreads::Shared {
  std::atomic<DWORD> controllerId{0};
  std::atomic<DWORD> workerId{0};
  std::mutex lock;
  std::condition_variable ended;
  int liveThreads = 2;  // guarded by `lock`
};

namespace {

// Every pair started in the process that may still run. A pair left running by a page that has
// gone ends on its own; the program waits for such pairs (a little while at most) as it ends,
// so none still draws while the program's objects go.
class LivePairs {
 public:
  static LivePairs& Instance() {
    static LivePairs pairs;
    return pairs;
  }
  ~LivePairs() { WaitForAll(std::chrono::seconds(5)); }

  void Add(const std::shared_ptr<DemoThreads::Shared>& shared) {
    std::lock_guard guard(lock_);
    std::erase_if(pairs_, [](const auto& pair) { return pair.expired(); });
    pairs_.push_back(shared);
  }
  bool WaitForAll(std::chrono::milliseconds limit) {
    std::vector<std::weak_ptr<DemoThreads::Shared>> pairs;
    {
      std::lock_guard guard(lock_);
      pairs = pairs_;
    }
    const auto end = std::chrono::steady_clock::now() + limit;
    bool allEnded = true;
    for (const auto& pair : pairs) {
      if (auto shared = pair.lock()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        allEnded = DemoThreads(shared).WaitUntilEnded(std::max(left, std::chrono::milliseconds(0))) && allEnded;
      }
    }
    return allEnded;
  }

 private:
  LivePairs() = default;
  std::mutex lock_;
  std::vector<std::weak_ptr<DemoThreads::Shared>> pairs_;  // guarded by lock_
};

struct ThreadStart {
  std::shared_ptr<DemoThreads::Shared> shared;
  std::shared_ptr<CDemoTransition> runner;  // each thread keeps the runner until it ends
  std::promise<void> queueReady;
};

// The thread's message queue exists from here on, so posts to it cannot be lost.
void MakeQueue(ThreadStart& start) {
  MSG message;
  PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE);
  start.queueReady.set_value();
}

void ThreadEnded(DemoThreads::Shared& shared) {
  std::lock_guard guard(shared.lock);
  --shared.liveThreads;
  shared.ended.notify_all();
}

bool StartThread(LPTHREAD_START_ROUTINE routine, const std::shared_ptr<DemoThreads::Shared>& shared,
                 const std::shared_ptr<CDemoTransition>& runner, DWORD& id) {
  auto start = std::make_unique<ThreadStart>();
  start->shared = shared;
  start->runner = runner;
  std::future<void> ready = start->queueReady.get_future();
  ThreadStart* handedOver = start.release();
  HANDLE thread = CreateThread(nullptr, 0, routine, handedOver, 0, &id);
  if (!thread) {
    std::unique_ptr<ThreadStart> back(handedOver);
    return false;
  }
  CloseHandle(thread);
  ready.wait_for(kQueueWait);
  return true;
}

}  // namespace

DemoController::DemoController(std::atomic<std::int32_t>& state, PostToWorker post)
    : state_(state), post_(std::move(post)) {}

bool DemoController::Handle(UINT message, WPARAM wParam) {
  switch (message) {
    case MSG_DEMO_RUN: {
      std::int32_t running = DEMO_RUNNING;
      if (state_.compare_exchange_strong(running, DEMO_STOP)) {
        pending_ = DemoIndexOf(wParam);
      } else if (running == DEMO_IDLE && workerFree_) {
        post_(MSG_DEMO_RUN, wParam);
        pending_ = -1;
        workerFree_ = false;
      }
      return true;
    }
    case MSG_DEMO_STARTED:
      workerFree_ = true;
      return true;
    case MSG_DEMO_DONE:
      if (pending_ != -1 && workerFree_) {
        post_(MSG_DEMO_RUN, static_cast<WPARAM>(static_cast<std::int64_t>(pending_)));
        pending_ = -1;
      }
      return true;
    case MSG_DEMO_QUIT:
      post_(MSG_DEMO_QUIT, static_cast<WPARAM>(static_cast<std::int64_t>(pending_)));
      return false;
    default:
      return true;
  }
}

DWORD DemoControllerThread(LPVOID context) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(context));
  std::shared_ptr<DemoThreads::Shared> shared = start->shared;
  std::shared_ptr<CDemoTransition> runner = std::move(start->runner);
  MakeQueue(*start);
  {
    DemoController controller(runner->state, [&shared](UINT message, WPARAM wParam) {
      PostThreadMessage(shared->workerId.load(), message, wParam, 0);
    });
    MSG message;
    while (GetMessage(&message, nullptr, 0, 0) > 0) {
      if (!controller.Handle(message.message, message.wParam)) break;
    }
  }
  runner.reset();
  ThreadEnded(*shared);
  return 0;
}

DWORD DemoWorkerThread(LPVOID context) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(context));
  std::shared_ptr<DemoThreads::Shared> shared = start->shared;
  std::shared_ptr<CDemoTransition> runner = std::move(start->runner);
  MakeQueue(*start);
  MSG message;
  while (GetMessage(&message, nullptr, 0, 0) > 0) {
    const DWORD controller = shared->controllerId.load();
    if (message.message == MSG_DEMO_RUN) {
      PostThreadMessage(controller, MSG_DEMO_STARTED, 0, 0);
      runner->RunDemo(DemoIndexOf(message.wParam));
      PostThreadMessage(controller, MSG_DEMO_DONE, 0, 0);
    } else if (message.message == MSG_DEMO_QUIT) {
      PostThreadMessage(controller, MSG_DEMO_QUIT, 0, 0);
      break;
    }
  }
  // The runner, its buffers and its device go with the last holder.
  runner.reset();
  ThreadEnded(*shared);
  return 0;
}

bool DemoThreads::WaitUntilEnded(std::chrono::milliseconds limit) const {
  if (!shared_) return true;
  std::unique_lock hold(shared_->lock);
  return shared_->ended.wait_for(hold, limit, [this] { return shared_->liveThreads == 0; });
}

DemoThreads StartDemoThreads(std::shared_ptr<CDemoTransition> runner) {
  auto shared = std::make_shared<DemoThreads::Shared>();
  LivePairs::Instance().Add(shared);
  DWORD controllerId = 0, workerId = 0;
  if (!runner || !StartThread(DemoControllerThread, shared, runner, controllerId)) return DemoThreads{};
  shared->controllerId.store(controllerId);
  if (!StartThread(DemoWorkerThread, shared, runner, workerId)) {
    {
      std::lock_guard guard(shared->lock);
      --shared->liveThreads;
    }
    PostThreadMessage(controllerId, MSG_DEMO_QUIT, 0, 0);
    return DemoThreads{};
  }
  shared->workerId.store(workerId);
  g_controllerThreadId.store(controllerId);
  g_workerThreadId.store(workerId);
  return DemoThreads{shared};
}

bool PostDemoRun(int index) {
  return PostThreadMessage(g_controllerThreadId.load(), MSG_DEMO_RUN,
                           static_cast<WPARAM>(static_cast<std::int64_t>(index)), 0) != FALSE;
}

bool PostDemoQuit() { return PostThreadMessage(g_controllerThreadId.load(), MSG_DEMO_QUIT, 0, 0) != FALSE; }

bool WaitForAllDemoThreads(std::chrono::milliseconds limit) { return LivePairs::Instance().WaitForAll(limit); }

DWORD DemoControllerThreadId() { return g_controllerThreadId.load(); }
DWORD DemoWorkerThreadId() { return g_workerThreadId.load(); }
