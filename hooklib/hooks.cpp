// The exports and the two hook procedures. Every notification is posted, never sent, so the
// shell's thread never waits for the program.
#include "hooklib/dog_data.h"
#include "hooklib/zindel.h"

using namespace zindel;

namespace {

constexpr WPARAM kKeyNextPicture = 0xFF88FFFF;      // high word -120, every key-state bit set
constexpr WPARAM kKeyPreviousPicture = 0x00780000;  // high word +120

void Notify(UINT message, WPARAM wParam, LPARAM lParam) {
  PostMessage(AsWindow(Dog().notifyWindow.load()), message, wParam, lParam);
}

// Handles are kept in 32 bits and widened again here, so only a handle that fits in 32 bits can
// match.
bool IsWatched(HWND window) {
  return window == AsWindow(Dog().firstWindow.load()) || window == AsWindow(Dog().secondWindow.load());
}

// The test message is compared before the switch because its number is assigned at run time and
// cannot be a case label.
void ReportQueuedMessage(const MSG& message) {
  const ProcessData& names = Process();
  if (message.message == names.test) {
    Notify(names.test, 0, 0);
    return;
  }
  switch (message.message) {
    case WM_KEYDOWN:
      if (message.wParam == VK_SPACE || message.wParam == VK_NEXT) {
        // lParam stays the keystroke data of WM_KEYDOWN, whereas a forwarded WM_MOUSEWHEEL carries
        // the pointer position there.
        Notify(names.wheel, kKeyNextPicture, message.lParam);
      } else if (message.wParam == VK_PRIOR) {
        Notify(names.wheel, kKeyPreviousPicture, message.lParam);
      }
      break;
    case WM_MOUSEMOVE:
      Notify(names.mouse, message.wParam, message.lParam);
      break;
    case WM_MOUSEWHEEL:
      Notify(names.wheel, message.wParam, message.lParam);
      break;
    default:
      break;
  }
}

// WM_SIZE is reported without its dimensions. WM_ACTIVATE counts only when lParam, the other
// window involved, is null; LOWORD drops the minimized state in the high word, so WA_INACTIVE
// gives 1 and activation gives 0.
void ReportSentMessage(const CWPSTRUCT& call) {
  const ProcessData& names = Process();
  if (call.message == names.test) {
    Notify(names.test, 0, 0);
  } else if (call.message == WM_SIZE) {
    Notify(names.resize, 0, 0);
  } else if (call.message == WM_ACTIVATE && call.lParam == 0) {
    Notify(names.focus, LOWORD(call.wParam) == WA_INACTIVE ? 1 : 0, 0);
  }
}

}  // namespace

extern "C" {

LRESULT MsgHookProc(int code, WPARAM wParam, LPARAM lParam) {
  // A negative code must go on to the next hook unexamined.
  if (code >= 0) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (message && IsWatched(message->hwnd)) ReportQueuedMessage(*message);
  }
  return CallNextHookEx(reinterpret_cast<HHOOK>(static_cast<std::uintptr_t>(Dog().messageHook.load())), code, wParam,
                        lParam);
}

LRESULT CallWndHookProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (call) ReportSentMessage(*call);
  }
  return CallNextHookEx(reinterpret_cast<HHOOK>(static_cast<std::uintptr_t>(Dog().callHook.load())), code, wParam,
                        lParam);
}

// Both window values are stored before the hooks go in, so a hook that fires at once finds its
// target. The result reflects the message hook alone.
bool GetDog(HWND watched, HWND notify) {
  DogData& dog = Dog();
  if (!watched) {
    // 0 stands for no hook, so a repeated release does nothing.
    for (std::atomic<std::uint32_t>* hook : {&dog.callHook, &dog.messageHook}) {
      if (hook->load() != 0) {
        UnhookWindowsHookEx(reinterpret_cast<HHOOK>(static_cast<std::uintptr_t>(hook->load())));
        hook->store(0);
      }
    }
    return true;
  }
  DWORD thread = GetWindowThreadProcessId(watched, nullptr);
  dog.firstWindow.store(AsValue(watched));
  dog.notifyWindow.store(AsValue(notify));
  HHOOK call = SetWindowsHookEx(WH_CALLWNDPROC, CallWndHookProc, Process().module, thread);
  HHOOK message = SetWindowsHookEx(WH_GETMESSAGE, MsgHookProc, Process().module, thread);
  dog.callHook.store(AsValue(call));
  dog.messageHook.store(AsValue(message));
  return message != nullptr;
}

// The hooks stay on the thread GetDog chose, so messages for a window of another thread do not
// reach the filter.
void SetDog(void* window) { Dog().firstWindow.store(AsValue(window)); }

void SetCat(void* window) { Dog().secondWindow.store(AsValue(window)); }

}  // extern "C"
