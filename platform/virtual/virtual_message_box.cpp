// The virtual desktop's message boxes.
#include "platform/virtual/virtual_message_box.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/user/message_box.h"
#include "platform/virtual/virtual_desktop.h"

namespace platform::virtual_desktop {
namespace {

// The process's virtual desktop; a test asking for its boxes on another desktop is a mistake.
VirtualMessageBoxes& Boxes() {
  auto desktop = TheVirtualDesktop();
  if (!desktop) {
    std::fputs("vellora: message box records asked for, but the desktop is not the virtual one\n", stderr);
    std::abort();
  }
  return *desktop->MessageBoxes();
}

}  // namespace

// A preset is used up by the box it meets, even when that box has no such button. With IDYES then
// IDOK preset, a box with only OK drops IDYES and takes its default, and the next box meets IDOK.
int VirtualMessageBoxes::ChooseAnswer(UINT style) {
  int fallback = user::DefaultMessageBoxAnswer(style);
  if (presetAnswers_.empty()) return fallback;
  int preset = presetAnswers_.front();
  presetAnswers_.pop_front();
  std::vector<int> buttons = user::MessageBoxButtons(style);
  return std::find(buttons.begin(), buttons.end(), preset) != buttons.end() ? preset : fallback;
}

int VirtualMessageBoxes::Present(const desktop::MessageBoxRequest& request) {
  int answer;
  {
    // Answer and record are made under one lock, so with boxes from several threads the records
    // stand in the order the presets were used up.
    std::lock_guard guard(lock_);
    answer = ChooseAnswer(request.style);
    records_.push_back(MessageBoxRecord{request.owner, request.text, request.caption, request.style, answer});
  }
  // Printed after the lock is released, so slow output holds up no other thread at the records.
  std::fprintf(stderr, "[message box] %s: %s (style 0x%08X, answer %d)\n", request.caption.c_str(),
               request.text.c_str(), request.style, answer);
  return answer;
}

std::vector<MessageBoxRecord> VirtualMessageBoxes::Records() {
  std::lock_guard guard(lock_);
  return records_;
}

void VirtualMessageBoxes::Clear() {
  std::lock_guard guard(lock_);
  records_.clear();
  // Unused presets go too, else they would answer boxes of a later test.
  presetAnswers_.clear();
}

void VirtualMessageBoxes::PresetAnswer(int answer) {
  std::lock_guard guard(lock_);
  presetAnswers_.push_back(answer);
}

std::vector<MessageBoxRecord> MessageBoxRecords() { return Boxes().Records(); }

void ClearMessageBoxRecords() { Boxes().Clear(); }

void PresetMessageBoxAnswer(int answer) { Boxes().PresetAnswer(answer); }

}  // namespace platform::virtual_desktop
