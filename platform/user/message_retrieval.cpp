// Taking messages from the calling thread's queue: GetMessage, PeekMessage, WaitMessage and
// the non-blocking drain used by a foreign event loop.
#include "platform/kernel/kernel.h"
#include "platform/user/hook_table.h"
#include "platform/user/message_delivery.h"
#include "platform/user/queue_integration.h"
#include "platform/user/window_manager.h"

namespace platform::user {
namespace {

bool ValidFilterWindow(HWND window) {
  return window == nullptr || window == kThreadMessagesOnly || IsWindow(window);
}

enum class Blocking { Wait, NoWait };

// Handles sent messages, then takes the next message the filter accepts. With Wait it blocks
// until there is one.
bool Retrieve(MSG& message, const MessageFilter& filter, bool remove, bool skipQuit, Blocking blocking) {
  std::shared_ptr<ThreadQueue> queue = CurrentQueue();
  for (;;) {
    // The count is taken before the queue is examined, so a message that arrives after TakeMessage
    // has failed still ends the wait below.
    std::uint64_t seen = queue->ChangeCount();
    // Sent messages are handled on each pass, before the filter is applied. Even a PeekMessage
    // that finds nothing can therefore run window procedures.
    HandleSentMessages(*queue);
    if (queue->TakeMessage(filter, remove, skipQuit, message)) {
      // The hooks get a pointer to the caller's message, so they can change it before the caller
      // sees it. A message that is only peeked at does not reach them.
      if (remove) CallHooks(WH_GETMESSAGE, HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&message));
      return true;
    }
    if (blocking == Blocking::NoWait) return false;
    queue->WaitForChange(seen, &filter, true);
  }
}

}  // namespace

bool SetMessageArrivalCallback(DWORD threadId, std::function<void()> callback) {
  auto queue = threadId == GetCurrentThreadId() ? CurrentQueue() : FindQueue(threadId);
  if (!queue) return false;
  queue->SetArrivalCallback(std::move(callback));
  return true;
}

bool SetMessageWaitHook(DWORD threadId, std::function<void(DWORD)> hook) {
  auto queue = threadId == GetCurrentThreadId() ? CurrentQueue() : FindQueue(threadId);
  if (!queue) return false;
  queue->SetWaitHook(std::move(hook));
  return true;
}

DWORD ProcessPendingMessages() {
  std::shared_ptr<ThreadQueue> queue = CurrentQueue();
  // Only what is pending now: a handler that posts again must not keep the caller here.
  std::size_t left = queue->PendingCount();
  MSG message;
  MessageFilter any;
  while (Retrieve(message, any, true, true, Blocking::NoWait)) {
    TranslateMessage(&message);
    DispatchMessage(&message);
    // With three messages pending, left goes 3, 2, 1, 0 and the loop ends after the third. With
    // none counted, one message that turns up meanwhile is still dispatched before the loop ends.
    if (left == 0 || --left == 0) break;
  }
  // Tells the foreign loop how long it may sleep before a timer needs this thread again.
  return queue->MillisecondsToNextTimer();
}

void DiscardPendingMessages() { CurrentQueue()->DiscardPending(); }

}  // namespace platform::user

using namespace platform::user;

BOOL GetMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax) {
  if (!message || !ValidFilterWindow(window)) {
    SetLastError(message ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    // The result has three values: -1 also counts as true, so a loop that only tests for nonzero
    // would go on with a message that was not filled in.
    return -1;
  }
  // With Wait, Retrieve returns only once it has a message, so its answer needs no check.
  Retrieve(*message, MessageFilter{window, filterMin, filterMax}, true, false, Blocking::Wait);
  return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!message || !ValidFilterWindow(window)) {
    SetLastError(message ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool remove = (removeFlags & PM_REMOVE) != 0;
  return Retrieve(*message, MessageFilter{window, filterMin, filterMax}, remove, false, Blocking::NoWait) ? TRUE
                                                                                                       : FALSE;
}

BOOL WaitMessage() {
  std::shared_ptr<ThreadQueue> queue = CurrentQueue();
  MessageFilter any;
  MSG message;
  for (;;) {
    std::uint64_t seen = queue->ChangeCount();
    HandleSentMessages(*queue);
    // The message is looked at but not removed, so the caller's next GetMessage or PeekMessage can
    // still take it.
    if (queue->TakeMessage(any, false, false, message)) return TRUE;
    queue->WaitForChange(seen, &any, true);
  }
}
