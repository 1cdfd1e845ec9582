// The virtual desktop's message boxes.
#include "platform/user/virtual_message_box.h"

#include <algorithm>
#include <cstdio>

namespace platform::user {

std::shared_ptr<VirtualMessageBoxes> VirtualMessageBoxes::Instance() {
  // The shared pointer lives on the heap and is not deleted, so the boxes can still be used while
  // static objects are being destroyed at exit.
  static auto* boxes = new std::shared_ptr<VirtualMessageBoxes>(std::make_shared<VirtualMessageBoxes>());
  return *boxes;
}

// Uses up one preset answer per box, even one the box has no button for: a preset IDYES on a box
// with just an OK button is dropped and the default answer is given.
int VirtualMessageBoxes::ChooseAnswer(UINT style) {
  int fallback = DefaultMessageBoxAnswer(style);
  if (presetAnswers_.empty()) return fallback;
  int preset = presetAnswers_.front();
  presetAnswers_.pop_front();
  std::vector<int> buttons = MessageBoxButtons(style);
  return std::find(buttons.begin(), buttons.end(), preset) != buttons.end() ? preset : fallback;
}

int VirtualMessageBoxes::Present(const MessageBoxRequest& request) {
  int answer;
  {
    // Choosing and recording share one lock, so records stand in the order in which presets were
    // used. Printing waits until the lock is released.
    std::lock_guard guard(lock_);
    answer = ChooseAnswer(request.style);
    records_.push_back(MessageBoxRecord{request.owner, request.text, request.caption, request.style, answer});
  }
  std::fprintf(stderr, "[message box] %s: %s (style 0x%08X, answer %d)\n", request.caption.c_str(),
               request.text.c_str(), request.style, answer);
  return answer;
}

std::vector<MessageBoxRecord> VirtualMessageBoxes::Records() {
  std::lock_guard guard(lock_);
  return records_;
}

// Also drops presets not yet used, so they cannot answer a later box.
void VirtualMessageBoxes::Clear() {
  std::lock_guard guard(lock_);
  records_.clear();
  presetAnswers_.clear();
}

void VirtualMessageBoxes::PresetAnswer(int answer) {
  std::lock_guard guard(lock_);
  presetAnswers_.push_back(answer);
}

}  // namespace platform::user
