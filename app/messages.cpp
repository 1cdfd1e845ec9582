/*
 * Asks the system for the number behind each message name and keeps it in a process-wide variable.
 * Processes registering the same name get the same number, which is why the names, not the
 * numbers, are what both sides must share.
 */
#include "app/messages.h"

#include "platform/user/user.h"

UINT g_msgQuorrelMenu = 0;
UINT g_msgQuorrelResize = 0;
UINT g_msgQuorrelFocus = 0;
UINT g_msgQuorrelMouse = 0;
UINT g_msgQuorrelWheel = 0;
UINT g_msgQuorrelDesktroy = 0;
UINT g_msgQuorrelTest = 0;

void RegisterQuorrelMessages() {
  g_msgQuorrelMenu = RegisterWindowMessage(quorrel_names::kMenu);
  g_msgQuorrelResize = RegisterWindowMessage(quorrel_names::kResize);
  g_msgQuorrelFocus = RegisterWindowMessage(quorrel_names::kFocus);
  g_msgQuorrelMouse = RegisterWindowMessage(quorrel_names::kMouse);
  g_msgQuorrelWheel = RegisterWindowMessage(quorrel_names::kWheel);
  g_msgQuorrelDesktroy = RegisterWindowMessage(quorrel_names::kDesktroy);
  g_msgQuorrelTest = RegisterWindowMessage(quorrel_names::kTest);
}
