/*
 * Hands work from one thread to the main thread through a numbered entry in a map; the posted
 * message carries only the number. Ask makes the entry and removes it on every way out, and Run
 * looks it up both before and after the work, so an abandoned call is noticed at either point.
 */
#include "app/main_thread_calls.h"


std::optional<std::string> CMainThreadCalls::Ask(HWND mainWindow, Work work, std::chrono::milliseconds limit) {
  std::unique_lock guard(lock_);
  const std::int32_t call = nextCall_++;
  if (nextCall_ <= 0) nextCall_ = 1;
  open_[call] = Open{std::move(work), std::nullopt};
  guard.unlock();
  if (!mainWindow || !PostMessage(mainWindow, WM_MAIN_THREAD_CALL, 0, call)) {
    guard.lock();
    open_.erase(call);
    return std::nullopt;
  }
  guard.lock();
  // Called on the main thread itself, this would wait out the whole limit, since Run could not be
  // dispatched meanwhile.
  answered_.wait_for(guard, limit, [&] { return open_[call].answer.has_value(); });
  std::optional<std::string> answer = std::move(open_[call].answer);
  open_.erase(call);
  return answer;
}

void CMainThreadCalls::Run(LPARAM call) {
  Work work;
  {
    std::lock_guard guard(lock_);
    auto open = open_.find(static_cast<std::int32_t>(call));
    if (open == open_.end() || !open->second.work) return;  // the asker gave up waiting
    work = std::move(open->second.work);
    open->second.work = nullptr;
  }
  // Done without the lock, so slow work does not hold up other askers or the timeout of this one.
  std::string answer = work();
  {
    std::lock_guard guard(lock_);
    auto open = open_.find(static_cast<std::int32_t>(call));
    if (open == open_.end()) return;  // it gave up while the work ran
    open->second.answer = std::move(answer);
  }
  answered_.notify_all();
}
