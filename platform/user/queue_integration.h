// Joining the platform's message queues with a foreign event loop (the GUI toolkit's) and with
// other processes.
//
// A GUI toolkit that owns the main thread's loop drives the platform queue of that thread:
//  - SetMessageArrivalCallback(main, wake) makes every PostMessage, SendMessage, PostQuit,
//    SetTimer or KillTimer aimed at the main thread call `wake` (on the posting thread,
//    outside every platform lock); `wake` only nudges the toolkit's loop awake.
//  - In its idle or wake-up handler the toolkit calls ProcessPendingMessages() on the main
//    thread: it handles what other threads sent, dispatches every posted message and due
//    timer, never blocks, and answers the milliseconds to the next timer, for a one-shot
//    toolkit timer. WM_QUIT stays queued for the platform loop that owns it.
//  - SetMessageWaitHook(main, wait) lets platform loops that run on the main thread (modal
//    dialog runs, message boxes) wait inside the toolkit instead of blocking: when the thread
//    has nothing to do, GetMessage calls wait(timeout) (timeout: platform milliseconds to the
//    next timer, INFINITE without one), which runs the toolkit's loop until `wake` fires or
//    the timeout passes. So the toolkit's own modal dialogs keep platform messages flowing,
//    and the platform's modal runs keep the toolkit's windows alive.
// Another process posts registered messages by name; its transport (the X11 desktop carries
// them as client messages whose type is the atom of the name) ends in
// DeliverExternalMessage.
#pragma once

#include <functional>
#include <string>

#include "platform/user/user.h"

namespace platform::user {

// Both act on the thread's queue; false when the thread has none (the calling thread always
// has one). An empty function removes the callback or hook.
bool SetMessageArrivalCallback(DWORD threadId, std::function<void()> callback);
bool SetMessageWaitHook(DWORD threadId, std::function<void(DWORD timeoutMs)> wait);
DWORD ProcessPendingMessages();
// Drops the calling thread's posted messages, WM_QUIT and timers (a clean slate for tests).
void DiscardPendingMessages();

// Posts the registered message `messageName` to `target` (a window or HWND_BROADCAST).
BOOL DeliverExternalMessage(HWND target, LPCSTR messageName, WPARAM wParam, LPARAM lParam);
// The same to the first top-level window of that class and title (either may be null).
BOOL DeliverExternalMessage(LPCSTR className, LPCSTR windowName, LPCSTR messageName, WPARAM wParam,
                            LPARAM lParam);
// The name behind a registered message number, as first registered; empty for any other.
std::string RegisteredMessageName(UINT message);

}  // namespace platform::user
