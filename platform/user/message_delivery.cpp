// Sending, posting and dispatching messages.
#include "platform/user/message_delivery.h"

#include "platform/kernel/kernel.h"
#include "platform/kernel/kernel_object.h"
#include "platform/user/hook_table.h"
#include "platform/user/window_manager.h"

namespace platform::user {
namespace {

WNDPROC ProcedureOf(HWND window) {
  WNDPROC procedure = nullptr;
  // The procedure is copied out here and called only after With has returned, so window code does
  // not run inside the callback. A window that is not found leaves it null.
  WindowManager::Instance().With(window, [&](WindowObject& object) { procedure = object.procedure; });
  return procedure;
}

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return MSG{window, message, wParam, lParam, GetTickCount(), {0, 0}};
}

// Runs on the thread that took the message from its queue. If the window has gone, or belongs to
// another thread, the result stays 0.
void HandleSent(const std::shared_ptr<SentMessage>& sent) {
  LRESULT result = 0;
  auto target = WindowManager::Instance().Find(sent->window);
  if (target && target->threadId == GetCurrentThreadId()) {
    result = DeliverSent(sent->window, sent->message, sent->wParam, sent->lParam, false);
  }
  // The sender is completed even when nothing was delivered, since it waits in AwaitReply until
  // the message is marked done. SendNotifyMessage leaves the sender null, so there is nobody to
  // wake.
  if (sent->sender) sent->sender->CompleteSend(*sent, result);
}

// Waits for the answer to a message sent to another thread, handling meanwhile what is sent
// to this thread's own windows.
LRESULT AwaitReply(ThreadQueue& self, const SentMessage& sent) {
  for (;;) {
    // The count is read before the checks below. An answer or incoming message that arrives
    // between a check and the wait then differs from the count seen, and the wait does not miss
    // it.
    std::uint64_t seen = self.ChangeCount();
    if (sent.done.load()) return sent.result;
    // Two threads may send to each other at the same time. Each handles the other's message while
    // it waits for its own answer; without this both would wait for ever.
    if (auto incoming = self.TakeSent()) {
      HandleSent(incoming);
      continue;
    }
    self.WaitForChange(seen, nullptr, false);
  }
}

template <class Action>
void ForEachTopLevelWindow(Action action) {
  for (HWND window : WindowManager::Instance().Children(nullptr)) action(window);
}

}  // namespace

LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The procedure is looked up at each call, so a window destroyed since the message was sent or
  // posted gives 0.
  WNDPROC procedure = ProcedureOf(window);
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}

LRESULT DeliverSent(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool sentByThisThread) {
  // The fields of CWPSTRUCT run from lParam back to the window, the reverse of the parameters. The
  // hooks get this copy, so what they write into it does not reach the procedure, which is called
  // with the original values.
  CWPSTRUCT details{lParam, wParam, message, window};
  CallHooks(WH_CALLWNDPROC, HC_ACTION, sentByThisThread ? 1 : 0, reinterpret_cast<LPARAM>(&details));
  return CallProcedure(window, message, wParam, lParam);
}

void HandleSentMessages(ThreadQueue& queue) {
  while (auto sent = queue.TakeSent()) HandleSent(sent);
}

}  // namespace platform::user

using namespace platform::user;

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto target = WindowManager::Instance().Find(window);
  if (!target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!target->queue) return DefWindowProc(window, message, wParam, lParam);  // the desktop
  // A window of the calling thread is called directly, without its queue; waiting for an answer
  // here would mean waiting for oneself.
  if (target->threadId == GetCurrentThreadId()) return DeliverSent(window, message, wParam, lParam, true);

  std::shared_ptr<ThreadQueue> self = CurrentQueue();
  // Shared between both threads: the receiver may still hold the message when the sender has its
  // result and returns.
  auto sent = std::make_shared<SentMessage>();
  sent->window = window;
  sent->message = message;
  sent->wParam = wParam;
  sent->lParam = lParam;
  sent->sender = self;
  if (!target->queue->PushSent(sent)) return 0;  // the window's thread has ended
  platform::kernel::SuspensionPoint();
  LRESULT result = AwaitReply(*self, *sent);
  platform::kernel::SuspensionPoint();
  return result;
}

BOOL SendNotifyMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == HWND_BROADCAST) {
    // Each window goes through the whole function again, so the calling thread's own windows are
    // called at once and the others are queued. The single results are dropped and a broadcast
    // answers TRUE.
    ForEachTopLevelWindow([&](HWND each) { SendNotifyMessage(each, message, wParam, lParam); });
    return TRUE;
  }
  auto target = WindowManager::Instance().Find(window);
  if (!target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!target->queue) return TRUE;
  if (target->threadId == GetCurrentThreadId()) {
    DeliverSent(window, message, wParam, lParam, true);
    return TRUE;
  }
  // Without a sender nobody waits: TRUE means that the message was queued, not that it was
  // handled.
  auto sent = std::make_shared<SentMessage>();
  sent->window = window;
  sent->message = message;
  sent->wParam = wParam;
  sent->lParam = lParam;
  return target->queue->PushSent(sent) ? TRUE : FALSE;
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The message gets a null window, and DispatchMessage drops such a message unless it is a
  // timer's with a procedure. The thread's own loop has to look for it.
  if (!window) return PostThreadMessage(GetCurrentThreadId(), message, wParam, lParam);
  if (window == HWND_BROADCAST) {
    ForEachTopLevelWindow([&](HWND each) { PostMessage(each, message, wParam, lParam); });
    return TRUE;
  }
  auto target = WindowManager::Instance().Find(window);
  if (!target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!target->queue) return TRUE;  // the desktop takes everything and does nothing
  if (!target->queue->Post(MakeMessage(window, message, wParam, lParam))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ThreadQueue> queue = threadId == GetCurrentThreadId() ? CurrentQueue() : FindQueue(threadId);
  if (!queue || !queue->Post(MakeMessage(nullptr, message, wParam, lParam))) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return TRUE;
}

void PostQuitMessage(int exitCode) { CurrentQueue()->PostQuit(exitCode); }

LRESULT DispatchMessage(const MSG* message) {
  if (!message) return 0;
  // This comes before the window checks because a timer with a procedure needs no window. A
  // WM_TIMER whose lParam is 0 goes to the window procedure like other messages.
  if (message->message == WM_TIMER && message->lParam != 0) {
    // Only the procedure of a running timer of this thread is called.
    auto procedure = reinterpret_cast<TIMERPROC>(message->lParam);
    if (CurrentQueue()->TimerProcedure(message->hwnd, message->wParam) != procedure) return 0;
    procedure(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
    return 0;
  }
  if (!message->hwnd) return 0;
  auto target = WindowManager::Instance().Find(message->hwnd);
  if (!target || !target->queue) return 0;
  if (target->threadId != GetCurrentThreadId()) {
    SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
    return 0;
  }
  // Calls the procedure without DeliverSent, so the WH_CALLWNDPROC hooks see sent messages but not
  // dispatched ones.
  return CallProcedure(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL TranslateMessage(const MSG* message) {
  if (!message) return FALSE;
  UINT kind = message->message;
  return (kind == WM_KEYDOWN || kind == WM_KEYUP || kind == WM_SYSKEYDOWN || kind == WM_SYSKEYUP) ? TRUE : FALSE;
}
