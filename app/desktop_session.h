// What the show needs of the desktop from its start to its end: the shell (desktop windows,
// tray) and the listener that takes other processes' messages and answers their questions
// about the show ("picture": the path of the picture on screen; "desktop": the desktop it runs on;
// "desktop-status": that desktop's status lines, separated by tabs).
#pragma once

#include <functional>
#include <string>

// The path of the picture on screen, as other processes are told it (empty: none yet).
void PublishCurrentPicture(const std::string& path);
std::string CurrentPicture();

class CDesktopSession {
 public:
  // `currentPicture` answers the question "picture" (on the listener's thread).
  explicit CDesktopSession(std::function<std::string()> currentPicture = CurrentPicture);
  ~CDesktopSession();
  CDesktopSession(const CDesktopSession&) = delete;
  CDesktopSession& operator=(const CDesktopSession&) = delete;

  bool Listening() const { return listening_; }

 private:
  bool listening_ = false;
};
