// The virtual desktop's message boxes: recorded, printed to standard error and answered at
// once, with a preset answer or the box's default button.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/desktop/desktop_types.h"

namespace platform::virtual_desktop {

struct MessageBoxRecord {
  HWND owner = nullptr;
  std::string text;
  std::string caption;
  UINT style = 0;
  int answer = 0;
};

class VirtualMessageBoxes {
 public:
  int Present(const desktop::MessageBoxRequest& request);
  std::vector<MessageBoxRecord> Records();
  void Clear();
  void PresetAnswer(int answer);

 private:
  int ChooseAnswer(UINT style);  // with lock_ held

  std::mutex lock_;  // guards records_ and presetAnswers_
  std::vector<MessageBoxRecord> records_;
  std::deque<int> presetAnswers_;
};

// ---- The boxes of the process's virtual desktop (for tests) ----
std::vector<MessageBoxRecord> MessageBoxRecords();
// Forgets the records and the preset answers.
void ClearMessageBoxRecords();
// Answers for the next boxes, first in first out; a box without a preset answer gets its
// default. An answer that is not one of the box's buttons is refused at that box, which then
// takes its default (a test's mistake must not pass unnoticed: the record shows it).
void PresetMessageBoxAnswer(int answer);

}  // namespace platform::virtual_desktop
