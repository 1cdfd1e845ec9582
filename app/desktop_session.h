// What the show needs of the desktop from its start to its end: the shell (desktop windows,
// tray) and the listener that takes other processes' messages and answers their questions
// about the show ("picture": the path of the picture on screen; "desktop": the desktop it runs on;
// "desktop-status": that desktop's status lines, separated by tabs; "notch-next" and
// "notch-previous": one wheel notch down or up, answered with what it did, see app/notch_requests.h).
#pragma once

#include <functional>
#include <optional>
#include <string>

// The path of the picture on screen, as other processes are told it (empty: none yet).
void PublishCurrentPicture(const std::string& path);
std::string CurrentPicture();

class CDesktopSession {
 public:
  // `currentPicture` answers the question "picture", `notch` the notches ("next": down), both on
  // the listener's thread; a null `notch` answers none.
  using NotchAnswerer = std::function<std::optional<std::string>(bool next)>;
  explicit CDesktopSession(std::function<std::string()> currentPicture = CurrentPicture, NotchAnswerer notch = {});
  ~CDesktopSession();
  CDesktopSession(const CDesktopSession&) = delete;
  CDesktopSession& operator=(const CDesktopSession&) = delete;

  bool Listening() const { return listening_; }

 private:
  bool listening_ = false;
};
