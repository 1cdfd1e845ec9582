// Message boxes through the installed presenter.
#include "platform/user/message_box.h"

#include <mutex>

#include "platform/desktop/process_desktop.h"
#include "platform/kernel/kernel.h"

namespace platform::user {
namespace {

// Checks a message box request and hands it to the installed presenter, or to the desktop backend
// when there is none. The button list for a style serves both to reject unknown types and to work
// out a default answer.
struct PresenterSlot {
  std::mutex lock;
  std::shared_ptr<MessageBoxPresenter> presenter;
};

PresenterSlot& Slot() {
  static PresenterSlot slot;
  return slot;
}

std::shared_ptr<MessageBoxPresenter> InstalledPresenter() {
  // The copied pointer keeps a presenter alive while it shows a box, even if another is installed
  // meanwhile, and the lock is not held during that time.
  std::lock_guard guard(Slot().lock);
  return Slot().presenter;
}

}  // namespace

void SetMessageBoxPresenter(std::shared_ptr<MessageBoxPresenter> presenter) {
  std::lock_guard guard(Slot().lock);
  Slot().presenter = std::move(presenter);
}

std::vector<int> MessageBoxButtons(UINT style) {
  switch (style & MB_TYPEMASK) {
    case MB_OK: return {IDOK};
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {};
  }
}

int DefaultMessageBoxAnswer(UINT style) {
  std::vector<int> buttons = MessageBoxButtons(style);
  if (buttons.empty()) return 0;
  // The default-button bits become an index: MB_YESNO with MB_DEFBUTTON2 (0x100) gives 1, hence
  // IDNO. An index past the last button falls back to the first.
  std::size_t chosen = (style & MB_DEFMASK) >> 8;
  return chosen < buttons.size() ? buttons[chosen] : buttons.front();
}

}  // namespace platform::user

using namespace platform::user;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (MessageBoxButtons(type).empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  MessageBoxRequest request{owner, text ? text : "", caption ? caption : "Error", type};
  if (auto presenter = InstalledPresenter()) return presenter->Present(request);
  return platform::desktop::ProcessDesktop().ShowMessageBox(request);
}
