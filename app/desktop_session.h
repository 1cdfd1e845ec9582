// What the show needs of the desktop from its start to its end: the shell (desktop windows,
// tray) and the listener that takes other processes' messages and answers their questions
// about the show. Topics: "status" (the show's state as named fields, app/show_status.h);
// "picture" (the path of the picture on screen, empty before one has been shown); "desktop"
// (the desktop it runs on); "desktop-status" (that desktop's status lines, separated by tabs);
// and, done on the main thread: "notch-next" and "notch-previous" (one wheel notch, answered
// with what it did, see app/notch_requests.h), "settings" (the settings the show runs with),
// "apply" (settings stored and applied as the options sheet's Apply does) and "resume" (the
// desktop taken back from another program's wallpaper). Watchers hear "stopped" when it ends.
#pragma once

#include <functional>
#include <optional>
#include <string>

class CDesktopSession {
 public:
  // Each answers its topic on the listener's thread; a null one leaves its topic unknown.
  struct Answerers {
    std::function<std::string()> status;
    std::function<std::optional<std::string>(bool next)> notch;
    std::function<std::optional<std::string>()> settings;
    std::function<std::optional<std::string>(const std::string& fields)> apply;
    std::function<std::optional<std::string>()> resume;
  };
  explicit CDesktopSession(Answerers answerers = {});
  ~CDesktopSession();
  CDesktopSession(const CDesktopSession&) = delete;
  CDesktopSession& operator=(const CDesktopSession&) = delete;

  bool Listening() const { return listening_; }

 private:
  bool listening_ = false;
};
