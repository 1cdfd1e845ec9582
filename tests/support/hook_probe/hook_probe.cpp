// Stands in for hook-library code: a shared library linked the way Zindel is (on the shared
// platform, its own symbols hidden), with one export that posts a registered message.
#include "platform/user/user.h"

extern "C" __attribute__((visibility("default"))) BOOL VelloraProbePost(HWND window, const char* messageName,
                                                                          WPARAM wParam, LPARAM lParam) {
  return PostMessage(window, RegisterWindowMessage(messageName), wParam, lParam);
}
