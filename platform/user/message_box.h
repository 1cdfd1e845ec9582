// Message boxes. A box is shown by the desktop backend (the virtual desktop records it and
// answers at once; see platform/virtual/virtual_message_box.h), or by a presenter installed over
// it: the GUI realisation installs one that shows a real box.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/desktop_types.h"
#include "platform/user/user.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFBUTTON4 = 0x00000300;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFMASK = 0x00000F00;

// Answers the id of the button chosen (IDOK, IDYES, ...); 0 for an unknown button set. A null
// caption reads "Error", as on the original platform.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace platform::user {

using MessageBoxRequest = desktop::MessageBoxRequest;

class MessageBoxPresenter {
 public:
  virtual ~MessageBoxPresenter() = default;
  // Shows the box on the calling thread and answers the button chosen.
  virtual int Present(const MessageBoxRequest& request) = 0;
};

// Installs the presenter of all message boxes; null brings back the desktop backend's.
void SetMessageBoxPresenter(std::shared_ptr<MessageBoxPresenter> presenter);

// The buttons of a box's button set (MB_OK ... MB_CANCELTRYCONTINUE), in order; empty for an
// unknown set. The default answer is the default button (MB_DEFBUTTONn), else the first.
std::vector<int> MessageBoxButtons(UINT style);
int DefaultMessageBoxAnswer(UINT style);

}  // namespace platform::user
