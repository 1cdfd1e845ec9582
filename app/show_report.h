// What the running show tells other processes about itself: the picture on screen (only once
// it has been shown: not before the first change, not while the show is stopped for another
// program's wallpaper), its place in the list, the effect that brought it, the interval that
// runs and whether the show is paused for another wallpaper. Each change that a status bar
// follows is published to the command tool's watchers as one event line of named fields
// (platform/user/message_fields.h): "event=shown&picture=...&effect=5&place=3&pictures=12",
// "event=locked", "event=unlocked", "event=paused", "event=resumed", "event=stopped".
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

#include "platform/wintypes.h"

class CPictureList;

struct ShownPicture {
  std::string path;        // empty: one of the built-in pictures (the list is empty)
  std::size_t place = 0;   // 1 to `count`; 0 for a built-in picture
  std::size_t count = 0;   // pictures in the list
  DWORD effect = 0;        // the transition that brought it, 0: none
  std::string folder;      // the folder of the list
};

class CShowReport {
 public:
  // The picture at the list's current place is now on screen (main thread, on ENG_SHOWN);
  // `list` is null when there is no wallpaper object.
  void PictureShown(const CPictureList* list);
  // A picture as told (for stand-in shows and tests).
  void PictureShown(ShownPicture picture);
  // Nothing of ours is on screen (the engine stopped).
  void NothingShown();
  void IntervalStarted(DWORD milliseconds);
  void IntervalEnded();
  void SetPaused(bool paused);
  void SetLocked(bool locked);
  void Stopped();

  struct Snapshot {
    std::optional<ShownPicture> shown;
    std::optional<DWORD> millisecondsLeft;  // while an interval runs
    bool paused = false;
  };
  Snapshot Now() const;

 private:
  mutable std::mutex lock_;
  std::optional<ShownPicture> shown_;    // under lock_
  std::uint32_t transitionRunsSeen_ = 0; // under lock_
  bool intervalRunning_ = false;         // under lock_
  DWORD intervalStart_ = 0;              // under lock_: platform ticks
  DWORD intervalLength_ = 0;             // under lock_
  std::atomic<bool> paused_{false};
};

// The process's report (the show and the stand-in shows of the tests tell it).
CShowReport& TheShowReport();
