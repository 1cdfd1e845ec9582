// The message queue of one thread.
#include "platform/user/thread_queue.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/kernel/kernel.h"
#include "platform/kernel/kernel_object.h"

namespace platform::user {
namespace {

// Keeps one thread's posted messages, sent messages, quit flag and timers under a single lock, and
// lets the thread sleep until something changes. Arrivals go through MarkChanged, which moves a
// counter and wakes the sleeper; the callback it returns runs after the lock is released. A reader
// has to take ChangeCount first, then look with TakeSent and TakeMessage, then pass that count to
// WaitForChange, so that an arrival between the look and the sleep ends the wait at once. After
// Close, Post and PushSent return false.
constexpr double kNoTimer = std::numeric_limits<double>::infinity();
// A wait for a timer is cut into slices of at most this much real time, so that a change of
// the time scale while the thread sleeps is noticed soon.
constexpr auto kLongestTimerSlice = std::chrono::milliseconds(200);

}  // namespace

// A null filter window accepts window and thread messages alike. The range is inclusive, and only
// min and max both 0 switch it off: min 5 with max 0 accepts nothing.
bool MessageFilter::Accepts(HWND target, UINT message) const {
  if (window == kThreadMessagesOnly) {
    if (target != nullptr) return false;
  } else if (window != nullptr && target != window) {
    return false;
  }
  if (min == 0 && max == 0) return true;
  return message >= min && message <= max;
}

// Call with lock_ held. The callback is returned as a copy to be run after unlocking, because one
// that called back into this queue under the lock would deadlock on the non-recursive mutex.
std::function<void()> ThreadQueue::MarkChanged() {
  ++changeCount_;
  changed_.notify_all();
  return arrivalCallback_;
}

void ThreadQueue::NotifyArrival(const std::function<void()>& callback) {
  if (callback) callback();
}

bool ThreadQueue::Post(const MSG& message) {
  std::function<void()> callback;
  {
    std::lock_guard guard(lock_);
    if (closed_) return false;
    posted_.push_back(message);
    callback = MarkChanged();
  }
  NotifyArrival(callback);
  return true;
}

bool ThreadQueue::PushSent(std::shared_ptr<SentMessage> message) {
  std::function<void()> callback;
  {
    std::lock_guard guard(lock_);
    if (closed_) return false;
    sent_.push_back(std::move(message));
    callback = MarkChanged();
  }
  NotifyArrival(callback);
  return true;
}

void ThreadQueue::CompleteSend(SentMessage& message, LRESULT result) {
  std::lock_guard guard(lock_);
  message.result = result;
  // The result is written before done is set, so a thread that sees done as true also reads the
  // finished result.
  message.done.store(true);
  ++changeCount_;
  changed_.notify_all();
}

// Entries in sent_ stay, since a sender may be waiting for their answer.
void ThreadQueue::ForgetWindow(HWND window) {
  std::lock_guard guard(lock_);
  std::erase_if(posted_, [&](const MSG& message) { return message.hwnd == window; });
  std::erase_if(timers_, [&](const Timer& timer) { return timer.window == window; });
}

bool ThreadQueue::KillTimer(HWND window, UINT_PTR id) {
  std::function<void()> callback;
  {
    std::lock_guard guard(lock_);
    auto removed = std::erase_if(timers_, [&](const Timer& t) { return t.window == window && t.id == id; });
    if (removed == 0) return false;
    // A sleeping thread may have taken its deadline from the removed timer, so it is woken to work
    // out a new one.
    callback = MarkChanged();
  }
  NotifyArrival(callback);
  return true;
}

void ThreadQueue::SetArrivalCallback(std::function<void()> callback) {
  std::lock_guard guard(lock_);
  arrivalCallback_ = std::move(callback);
}

void ThreadQueue::SetWaitHook(std::function<void(DWORD)> hook) {
  std::lock_guard guard(lock_);
  waitHook_ = std::move(hook);
}

void ThreadQueue::PostQuit(int exitCode) {
  std::function<void()> callback;
  {
    std::lock_guard guard(lock_);
    quitPosted_ = true;
    quitCode_ = exitCode;
    callback = MarkChanged();
  }
  NotifyArrival(callback);
}

std::shared_ptr<SentMessage> ThreadQueue::TakeSent() {
  std::lock_guard guard(lock_);
  if (sent_.empty()) return nullptr;
  std::shared_ptr<SentMessage> message = std::move(sent_.front());
  sent_.pop_front();
  return message;
}

bool ThreadQueue::TakeMessage(const MessageFilter& filter, bool remove, bool skipQuit, MSG& message) {
  std::lock_guard guard(lock_);
  for (auto it = posted_.begin(); it != posted_.end(); ++it) {
    if (!filter.Accepts(it->hwnd, it->message)) continue;
    message = *it;
    if (remove) posted_.erase(it);
    return true;
  }
  // WM_QUIT is tested as a thread message: a filter on one window, or a range without WM_QUIT,
  // leaves it pending.
  if (quitPosted_ && !skipQuit && filter.Accepts(nullptr, WM_QUIT)) {
    message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode_), 0, GetTickCount(), {0, 0}};
    if (remove) quitPosted_ = false;
    return true;
  }
  double now = platform::kernel::PlatformMilliseconds();
  Timer* due = nullptr;
  for (Timer& timer : timers_) {
    if (timer.dueMs > now || !filter.Accepts(timer.window, WM_TIMER)) continue;
    if (!due || timer.dueMs < due->dueMs) due = &timer;
  }
  if (!due) return false;
  // The time goes through a 64-bit integer so that it wraps at 32 bits; converting a larger double
  // straight to DWORD would be undefined.
  message = MSG{due->window, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->procedure),
                static_cast<DWORD>(static_cast<std::uint64_t>(now)), {0, 0}};
  // The next period counts from now, so missed periods are dropped. A timer of 100 ms due at 1000
  // but taken at 1350 is next due at 1450.
  if (remove) due->dueMs = now + due->period;
  return true;
}

std::uint64_t ThreadQueue::ChangeCount() {
  std::lock_guard guard(lock_);
  return changeCount_;
}

double ThreadQueue::NextDueMsLocked(const MessageFilter* filter) const {
  double next = kNoTimer;
  if (!filter) return next;
  for (const Timer& timer : timers_) {
    if (filter->Accepts(timer.window, WM_TIMER)) next = std::min(next, timer.dueMs);
  }
  return next;
}

DWORD ThreadQueue::MillisecondsToNextTimer() {
  std::lock_guard guard(lock_);
  MessageFilter any;
  double next = NextDueMsLocked(&any);
  if (next == kNoTimer) return INFINITE;
  // Rounded up so that a sleep of this length does not end just before the timer: 0.2 ms left
  // gives 1.
  double remaining = std::ceil(next - platform::kernel::PlatformMilliseconds());
  if (remaining <= 0) return 0;
  // INFINITE is kept for "no timer", so a very long remainder is capped one below it.
  return remaining >= static_cast<double>(INFINITE) ? INFINITE - 1 : static_cast<DWORD>(remaining);
}

// May return with nothing new, after a slice or after the hook, so callers must look at the queue
// again and loop.
void ThreadQueue::WaitForChange(std::uint64_t seen, const MessageFilter* timersFor, bool mayUseHook) {
  platform::kernel::SuspensionPoint();
  std::function<void(DWORD)> hook;
  {
    std::unique_lock guard(lock_);
    if (changeCount_ != seen) return;
    if (mayUseHook && waitHook_) {
      hook = waitHook_;
    } else {
      auto moved = [&] { return changeCount_ != seen; };
      double next = NextDueMsLocked(timersFor);
      if (next == kNoTimer) {
        changed_.wait(guard, moved);
      } else {
        double remaining = next - platform::kernel::PlatformMilliseconds();
        if (remaining <= 0) return;
        auto slice = platform::kernel::RealDuration(static_cast<DWORD>(std::ceil(remaining)));
        slice = std::min<std::chrono::steady_clock::duration>(slice, kLongestTimerSlice);
        changed_.wait_for(guard, slice, moved);
      }
    }
  }
  // Runs unlocked, since MillisecondsToNextTimer takes lock_ itself. The hook is given the time to
  // the nearest timer of the thread, whatever timersFor accepts.
  if (hook) hook(MillisecondsToNextTimer());
  platform::kernel::SuspensionPoint();
}

void ThreadQueue::SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
  std::function<void()> callback;
  {
    std::lock_guard guard(lock_);
    double due = platform::kernel::PlatformMilliseconds() + elapse;
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id; });
    // Overwriting in place keeps a single timer for each window and id, and restarts its full
    // period.
    if (it != timers_.end()) {
      *it = Timer{window, id, elapse, due, procedure};
    } else {
      timers_.push_back(Timer{window, id, elapse, due, procedure});
    }
    callback = MarkChanged();
  }
  NotifyArrival(callback);
}

bool ThreadQueue::HasThreadTimer(UINT_PTR id) {
  std::lock_guard guard(lock_);
  return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) { return !t.window && t.id == id; });
}

TIMERPROC ThreadQueue::TimerProcedure(HWND window, UINT_PTR id) {
  std::lock_guard guard(lock_);
  for (const Timer& timer : timers_) {
    if (timer.window == window && timer.id == id) return timer.procedure;
  }
  return nullptr;
}

// Messages in sent_ are kept, as their senders may still be waiting.
void ThreadQueue::DiscardPending() {
  std::lock_guard guard(lock_);
  posted_.clear();
  timers_.clear();
  quitPosted_ = false;
}

// Counts neither sent messages nor a pending WM_QUIT.
std::size_t ThreadQueue::PendingCount() {
  std::lock_guard guard(lock_);
  double now = platform::kernel::PlatformMilliseconds();
  auto due = std::count_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.dueMs <= now; });
  return posted_.size() + static_cast<std::size_t>(due);
}

void ThreadQueue::Close() {
  std::deque<std::shared_ptr<SentMessage>> waiting;
  {
    std::lock_guard guard(lock_);
    // Set under the same lock that PushSent checks, so no message can slip in after the swap and
    // leave its sender unanswered.
    closed_ = true;
    waiting.swap(sent_);
    posted_.clear();
    timers_.clear();
    arrivalCallback_ = nullptr;
    waitHook_ = nullptr;
  }
  // Answered after unlocking, because CompleteSend locks the sender's queue; two threads closing
  // while holding their own locks could otherwise block each other.
  for (auto& message : waiting) {
    if (message->sender) message->sender->CompleteSend(*message, 0);
  }
}

}  // namespace platform::user
