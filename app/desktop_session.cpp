#include "app/desktop_session.h"

#include <mutex>

#include "app/desktop_windows.h"
#include "app/messages.h"
#include "platform/desktop/process_desktop.h"
#include "platform/shell/shell.h"
#include "platform/user/message_socket.h"

namespace {

// The desktop's status lines as one answer line: tab-separated, within the answer's limit.
std::string DesktopStatusLine() {
  constexpr std::size_t kLongest = 480;
  std::string line = platform::desktop::ProcessDesktop().StatusText();
  while (!line.empty() && line.back() == '\n') line.pop_back();
  for (char& c : line) {
    if (c == '\n') c = '\t';
  }
  if (line.size() > kLongest) line.resize(kLongest);
  return line;
}

// `lock` guards `path`.
struct CurrentPictureRecord {
  std::mutex lock;
  std::string path;
};

CurrentPictureRecord& Record() {
  static CurrentPictureRecord* record = new CurrentPictureRecord();
  return *record;
}

}  // namespace

void PublishCurrentPicture(const std::string& path) {
  std::lock_guard guard(Record().lock);
  Record().path = path;
}

std::string CurrentPicture() {
  std::lock_guard guard(Record().lock);
  return Record().path;
}

CDesktopSession::CDesktopSession(std::function<std::string()> currentPicture, NotchAnswerer notch) {
  platform::shell::StartShell();
  // Other processes may post the seven "Quorrel_" messages and no other.
  using namespace quorrel_names;
  listening_ = platform::user::StartMessageListener(
      {{kMenu, kResize, kFocus, kMouse, kWheel, kDesktroy, kTest},
       [currentPicture = std::move(currentPicture),
        notch = std::move(notch)](const std::string& topic) -> std::optional<std::string> {
         if (topic == "picture" && currentPicture) return currentPicture();
         if ((topic == "notch-next" || topic == "notch-previous") && notch) return notch(topic == "notch-next");
         if (topic == "desktop") return platform::desktop::ProcessDesktop().Name();
         if (topic == "desktop-status") return DesktopStatusLine();
         return std::nullopt;
       }});
}

CDesktopSession::~CDesktopSession() {
  platform::user::StopMessageListener();
  EndHtmlDesktopFinders();
  platform::shell::StopShell();
}
