// Costs of the window system's message paths: posting and dispatching on one thread, sending
// to another thread and waiting for the answer, and posting to a busy other thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/user/queue_integration.h"
#include "platform/user/user.h"
#include "bench_platform.h"

namespace {

// Shared by every counting window and never reset, so a reader has to compare against a value
// taken beforehand.
std::atomic<long> g_handled{0};

// Messages from WM_USER up are counted and answered with wParam + 1, so a send with wParam 1
// returns 2; the rest get default handling.
LRESULT CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER) {
    g_handled.fetch_add(1, std::memory_order_relaxed);
    return static_cast<LRESULT>(wParam) + 1;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

HWND MakeCounter() {
  // The static initializer registers the class once per process, even when an Owner's thread and
  // the benchmark thread both call in.
  static bool registered = [] {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = CountingProc;
    windowClass.lpszClassName = "BenchCounter";
    return RegisterClass(&windowClass) != 0;
  }();
  (void)registered;
  return CreateWindowEx(0, "BenchCounter", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

// A thread with a window and a message loop.
class Owner {
 public:
  Owner() {
    std::promise<HWND> made;
    auto future = made.get_future();
    thread_ = std::thread([&made] {
      // The window is created on this thread because a window's messages go to the thread that
      // created it; the constructor blocks until the handle arrives.
      made.set_value(MakeCounter());
      MSG message;
      while (GetMessage(&message, nullptr, 0, 0) > 0) DispatchMessage(&message);
    });
    window_ = future.get();
  }
  ~Owner() {
    // WM_QUIT makes GetMessage return 0, which ends the loop; without it the join would wait
    // forever.
    PostThreadMessage(GetWindowThreadProcessId(window_, nullptr), WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND Window() const { return window_; }

 private:
  std::thread thread_;
  HWND window_ = nullptr;
};

void PostAndDispatchOnOneThread(benchmark::State& state) {
  HWND window = MakeCounter();
  MSG message;
  for (auto _ : state) {
    PostMessage(window, WM_USER, 1, 0);
    PeekMessage(&message, nullptr, 0, 0, PM_REMOVE);
    DispatchMessage(&message);
  }
  DestroyWindow(window);
}
BENCHMARK(PostAndDispatchOnOneThread);

void SendOnOneThread(benchmark::State& state) {
  HWND window = MakeCounter();
  for (auto _ : state) benchmark::DoNotOptimize(SendMessage(window, WM_USER, 1, 0));
  DestroyWindow(window);
}
BENCHMARK(SendOnOneThread);

void SendToAnotherThread(benchmark::State& state) {
  Owner owner;
  for (auto _ : state) benchmark::DoNotOptimize(SendMessage(owner.Window(), WM_USER, 1, 0));
}
// Wall time is used because the sender's CPU time leaves out the work done on the owner's thread.
BENCHMARK(SendToAnotherThread)->UseRealTime();

void PostToAnotherThread(benchmark::State& state) {
  Owner owner;
  // Earlier runs have already raised the counter, so completion is judged by the difference. The
  // wait for it follows the timed loop and is not measured.
  long before = g_handled.load();
  long posted = 0;
  for (auto _ : state) {
    PostMessage(owner.Window(), WM_USER, 1, 0);
    ++posted;
  }
  while (g_handled.load() - before < posted) std::this_thread::yield();  // every message handled
  state.SetItemsProcessed(posted);
}
BENCHMARK(PostToAnotherThread)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::RunOnPlatform(argc, argv); }
