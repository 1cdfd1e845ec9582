#include "app/desktop_session.h"

#include <mutex>

#include "app/desktop_windows.h"
#include "platform/desktop/desktop_backend.h"
#include "platform/shell/shell.h"
#include "platform/user/message_socket.h"

namespace {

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

CDesktopSession::CDesktopSession(std::function<std::string()> currentPicture) {
  platform::shell::StartShell();
  listening_ = platform::user::StartMessageListener(
      [currentPicture = std::move(currentPicture)](const std::string& topic) -> std::optional<std::string> {
        if (topic == "picture" && currentPicture) return currentPicture();
        if (topic == "desktop") return platform::desktop::CurrentBackend()->Name();
        return std::nullopt;
      });
}

CDesktopSession::~CDesktopSession() {
  platform::user::StopMessageListener();
  EndHtmlDesktopFinders();
  platform::shell::StopShell();
}
