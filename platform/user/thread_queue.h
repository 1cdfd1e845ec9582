// Internal: the message queue of one thread: posted messages, messages sent from other
// threads, the quit flag and the timers.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/user/user.h"

namespace platform::user {

class ThreadQueue;

// A message sent from another thread, waiting to be handled by the window's thread.
struct SentMessage {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::shared_ptr<ThreadQueue> sender;  // null when nobody waits for the answer
  LRESULT result = 0;
  std::atomic<bool> done{false};
};

// The window filter of a retrieval that wants thread messages only.
inline HWND const kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));

// Which posted messages a retrieval accepts.
struct MessageFilter {
  HWND window = nullptr;  // null: any; (HWND)-1: thread messages only
  UINT min = 0;
  UINT max = 0;           // min = max = 0: any message
  bool Accepts(HWND target, UINT message) const;
};

class ThreadQueue {
 public:
  explicit ThreadQueue(DWORD threadId) : threadId_(threadId) {}
  DWORD ThreadId() const { return threadId_; }

  // ---- Any thread ----
  // False once the queue's thread has ended.
  bool Post(const MSG& message);
  bool PushSent(std::shared_ptr<SentMessage> message);
  // Answers a message this queue's thread sent and waits for.
  void CompleteSend(SentMessage& message, LRESULT result);
  // Drops the posted messages and timers of a window being destroyed.
  void ForgetWindow(HWND window);
  bool KillTimer(HWND window, UINT_PTR id);
  void SetArrivalCallback(std::function<void()> callback);
  void SetWaitHook(std::function<void(DWORD)> hook);

  // ---- The queue's own thread ----
  void PostQuit(int exitCode);
  std::shared_ptr<SentMessage> TakeSent();
  // The next posted message, WM_QUIT or due timer that the filter accepts; `remove` takes it
  // (a timer then starts its next period). `skipQuit` leaves WM_QUIT where it is.
  bool TakeMessage(const MessageFilter& filter, bool remove, bool skipQuit, MSG& message);
  // A counter that moves whenever something arrives.
  std::uint64_t ChangeCount();
  // Blocks until the counter moves past `seen` or a timer that `timersFor` accepts falls due
  // (null: timers do not matter). With `mayUseHook`, a wait hook set for the thread replaces
  // the blocking wait.
  void WaitForChange(std::uint64_t seen, const MessageFilter* timersFor, bool mayUseHook);
  // Platform milliseconds until the next timer falls due; INFINITE without timers.
  DWORD MillisecondsToNextTimer();
  void SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
  bool HasThreadTimer(UINT_PTR id);
  // The procedure of a running timer; null when there is none (or it has no procedure).
  TIMERPROC TimerProcedure(HWND window, UINT_PTR id);
  // Drops posted messages, WM_QUIT and timers.
  void DiscardPending();
  // Posted messages plus timers now due.
  std::size_t PendingCount();

  // At the end of the thread: answers every waiting sender with 0 and refuses what follows.
  void Close();

 private:
  struct Timer {
    HWND window;
    UINT_PTR id;
    UINT period;
    double dueMs;
    TIMERPROC procedure;
  };

  // Moves the counter and wakes the thread; answers the arrival callback to call unlocked.
  std::function<void()> MarkChanged();
  void NotifyArrival(const std::function<void()>& callback);
  double NextDueMsLocked(const MessageFilter* filter) const;

  const DWORD threadId_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::uint64_t changeCount_ = 0;
  bool closed_ = false;
  std::deque<MSG> posted_;
  std::deque<std::shared_ptr<SentMessage>> sent_;
  bool quitPosted_ = false;
  int quitCode_ = 0;
  std::vector<Timer> timers_;
  std::function<void()> arrivalCallback_;
  std::function<void(DWORD)> waitHook_;
};

// The calling thread's queue, created on first use.
std::shared_ptr<ThreadQueue> CurrentQueue();
// A thread's queue; null when the thread has none (never used the window system or ended).
std::shared_ptr<ThreadQueue> FindQueue(DWORD threadId);

}  // namespace platform::user
