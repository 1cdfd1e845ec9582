// The wallpaper watcher: every 2 seconds it looks whether another wallpaper has been set,
// which would cover the key colour. Then it asks (dialog 147) or uses the remembered answer:
// stop the show while the other wallpaper stays, or remove the other wallpaper. When the
// other wallpaper is gone again, a stopped show restarts.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "platform/user/user.h"

class CSettings;

// True when the per-user registry value "Wallpaper" under "Control Panel\Desktop" holds a
// non-empty string (read with a 260-byte buffer; false when the key cannot be opened).
bool HasOtherWallpaper();
// The system wallpaper setting and the registry value "Wallpaper" become empty.
void ClearOtherWallpaper();

class CWallpaperWatcher {
 public:
  struct Actions {
    std::function<void()> stopEngine;
    std::function<void()> restartEngine;
    // Shows the question modally on the watcher's thread and answers its result (IDOK: Yes).
    std::function<INT_PTR()> ask;
  };

  CWallpaperWatcher(CSettings& settings, Actions actions);
  // Ends the thread (as Quit does) and waits for it.
  ~CWallpaperWatcher();
  CWallpaperWatcher(const CWallpaperWatcher&) = delete;
  CWallpaperWatcher& operator=(const CWallpaperWatcher&) = delete;

  void Start();
  // `quitting`: the watcher ends at its next look (an open question is closed first).
  void Quit();
  bool Disabled() const { return disabled_.load(); }
  // While the show is stopped for another wallpaper: the desktop is taken back at the next
  // look, at once, as the answer "No" would have (the other wallpaper goes, the show starts
  // again). False, and nothing asked, when the show is not stopped for one. Any thread.
  bool RequestResume();
  // One look, as the thread makes every 2 seconds.
  void Look();

 private:
  void Run();

  CSettings& settings_;
  Actions actions_;
  std::atomic<bool> quitting_{false};
  std::atomic<bool> disabled_{false};  // the show was stopped because another wallpaper is set
  std::atomic<bool> resumeRequested_{false};
  HANDLE wake_;                        // set by Quit and RequestResume: the wait between looks ends at once
  std::thread thread_;
};

// The question dialog on the calling thread (the watcher's), for CWallpaperWatcher::Actions.
INT_PTR AskDisableQuestion(CSettings& settings);
