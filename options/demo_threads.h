// The two threads of the transition preview. The page posts run requests to the controller;
// the controller hands them to the worker one at a time and cuts a running demo short when
// another is requested; the worker runs the demos.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/user/user.h"

class CDemoTransition;

// Thread messages of the demo.
constexpr UINT MSG_DEMO_RUN = WM_USER + 40;      // 1064: wParam the list index
constexpr UINT MSG_DEMO_DONE = WM_USER + 41;     // 1065: the worker finished a demo
constexpr UINT MSG_DEMO_QUIT = WM_USER + 42;     // 1066: end the threads
constexpr UINT MSG_DEMO_STARTED = WM_USER + 43;  // 1067: the worker took a run request

// The controller's rules. A run request while a demo runs stops it and waits as the pending
// index; one while the worker is free goes to the worker; any other is dropped. When the
// worker is done, a pending request runs next.
class DemoController {
 public:
  using PostToWorker = std::function<void(UINT message, WPARAM wParam)>;
  DemoController(std::atomic<std::int32_t>& state, PostToWorker post);
  // False once the controller has ended (MSG_DEMO_QUIT).
  bool Handle(UINT message, WPARAM wParam);

 private:
  std::atomic<std::int32_t>& state_;  // the runner's state
  PostToWorker post_;
  int pending_ = 0;
  bool workerFree_ = true;
};

// The list index a run message carries (-1 travels as all bits set).
inline int DemoIndexOf(WPARAM wParam) { return static_cast<int>(static_cast<std::int32_t>(wParam)); }

DWORD DemoControllerThread(LPVOID context);
DWORD DemoWorkerThread(LPVOID context);

// A started pair of demo threads.
class DemoThreads {
 public:
  struct Shared;
  DemoThreads() = default;
  explicit DemoThreads(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  bool Started() const { return shared_ != nullptr; }
  // Waits (real time) until both threads have ended; true when they have.
  bool WaitUntilEnded(std::chrono::milliseconds limit) const;

 private:
  std::shared_ptr<Shared> shared_;
};

// Starts the controller, then the worker, for the runner; their ids become the process-wide
// demo thread ids that the functions below post to. Both threads have their message queues
// before this returns. The worker keeps the runner (and so its buffers) until it ends.
DemoThreads StartDemoThreads(std::shared_ptr<CDemoTransition> runner);
// Waits (real time, at most `limit`) until every pair started in the process has ended; true
// when all have. A page does not wait for its pair: a demo running when the page goes finishes
// on its own, unseen; the program waits for such pairs as it ends.
bool WaitForAllDemoThreads(std::chrono::milliseconds limit);
// The page's requests to the controller of the threads started last.
bool PostDemoRun(int index);
bool PostDemoQuit();
DWORD DemoControllerThreadId();
DWORD DemoWorkerThreadId();
