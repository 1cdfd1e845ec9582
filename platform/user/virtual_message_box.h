// Internal: the virtual desktop's message boxes: recorded, printed, answered at once.
#pragma once

#include <deque>
#include <mutex>

#include "platform/user/message_box.h"

namespace platform::user {

class VirtualMessageBoxes : public MessageBoxPresenter {
 public:
  static std::shared_ptr<VirtualMessageBoxes> Instance();

  int Present(const MessageBoxRequest& request) override;
  std::vector<MessageBoxRecord> Records();
  void Clear();
  void PresetAnswer(int answer);

 private:
  int ChooseAnswer(UINT style);  // with lock_ held

  std::mutex lock_;
  std::vector<MessageBoxRecord> records_;
  std::deque<int> presetAnswers_;
};

}  // namespace platform::user
