// Message boxes. How a box appears is a replaceable presenter: on the virtual desktop (the
// default) a box is recorded, printed to standard error and answered at once, with a preset
// answer or its default button; the GUI realisation installs a presenter that shows a real one.
#pragma once

#include <memory>
#include <string>
#include <vector>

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

struct MessageBoxRequest {
  HWND owner = nullptr;
  std::string text;
  std::string caption;
  UINT style = 0;
};

class MessageBoxPresenter {
 public:
  virtual ~MessageBoxPresenter() = default;
  // Shows the box on the calling thread and answers the button chosen.
  virtual int Present(const MessageBoxRequest& request) = 0;
};

// Installs the presenter of all message boxes; null brings back the virtual desktop's.
void SetMessageBoxPresenter(std::shared_ptr<MessageBoxPresenter> presenter);

// The buttons of a box's button set (MB_OK ... MB_CANCELTRYCONTINUE), in order; empty for an
// unknown set. The default answer is the default button (MB_DEFBUTTONn), else the first.
std::vector<int> MessageBoxButtons(UINT style);
int DefaultMessageBoxAnswer(UINT style);

// ---- The virtual desktop's message boxes ----
struct MessageBoxRecord {
  HWND owner = nullptr;
  std::string text;
  std::string caption;
  UINT style = 0;
  int answer = 0;
};
std::vector<MessageBoxRecord> MessageBoxRecords();
// Forgets the records and the preset answers.
void ClearMessageBoxRecords();
// Answers for the next boxes, first in first out; a box without a preset answer gets its
// default. An answer that is not one of the box's buttons is refused at that box, which then
// takes its default (a test's mistake must not pass unnoticed: the record shows it).
void PresetMessageBoxAnswer(int answer);

}  // namespace platform::user
