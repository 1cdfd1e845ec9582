/*
 * Keeps what is on screen, how long the interval has left and whether the show is paused, and
 * announces changes to watchers as encoded events. The shown picture and the interval are guarded
 * by one lock, while the paused flag is atomic. Picture events are published after the lock is
 * released, so a slow watcher does not block Now.
 */
#include "app/show_report.h"

#include "engine/picture_list.h"
#include "platform/kernel/kernel.h"
#include "platform/user/message_fields.h"
#include "platform/user/message_socket.h"
#include "transitions/runner.h"

namespace {

void PublishEvent(const char* event) { platform::user::PublishWatchEvent(platform::user::EncodeFields({{"event", event}})); }

void PublishShown(const ShownPicture& picture) {
  platform::user::PublishWatchEvent(platform::user::EncodeFields({{"event", "shown"},
                                                                  {"picture", picture.path},
                                                                  {"effect", std::to_string(picture.effect)},
                                                                  {"place", std::to_string(picture.place)},
                                                                  {"pictures", std::to_string(picture.count)}}));
}

}  // namespace

void CShowReport::PictureShown(const CPictureList* list) {
  ShownPicture picture;
  if (list) {
    picture.path = list->CurrentPicturePath().value_or("");
    picture.count = list->PictureCount();
    // Places count from 1, so index 0 of 12 pictures is place 1; 0 means there is no current
    // picture.
    picture.place = picture.path.empty() ? 0 : static_cast<std::size_t>(list->CurrentIndex()) + 1;
    picture.folder = list->ScannedFolder();
  }
  const transitions::TransitionsRun run = transitions::LastTransitionRun();
  bool redrawn = false;
  {
    std::lock_guard guard(lock_);
    // A changed run count means a transition ran since the last report, so its effect brought this
    // picture. With the count unchanged, a matching path is a redraw, and a different path keeps
    // the default effect.
    if (run.count != transitionRunsSeen_) {
      picture.effect = run.lastId;
    } else if (shown_ && shown_->path == picture.path) {
      picture.effect = shown_->effect;  // the same picture drawn again keeps what brought it
      redrawn = true;
    }
    transitionRunsSeen_ = run.count;
    shown_ = picture;
  }
  if (!redrawn) PublishShown(picture);  // a redraw (the surfaces rebuilt) is no new picture
}

void CShowReport::PictureShown(ShownPicture picture) {
  {
    std::lock_guard guard(lock_);
    shown_ = picture;
  }
  PublishShown(picture);
}

// Forgetting the picture also means that the same one, shown again later, is announced as new.
void CShowReport::NothingShown() {
  std::lock_guard guard(lock_);
  shown_.reset();
  intervalRunning_ = false;
}

void CShowReport::IntervalStarted(DWORD milliseconds) {
  std::lock_guard guard(lock_);
  intervalRunning_ = true;
  intervalStart_ = GetTickCount();
  intervalLength_ = milliseconds;
}

void CShowReport::IntervalEnded() {
  std::lock_guard guard(lock_);
  intervalRunning_ = false;
}

void CShowReport::SetPaused(bool paused) {
  // exchange returns the old value, so setting the same state twice announces it once.
  if (paused_.exchange(paused) != paused) PublishEvent(paused ? "paused" : "resumed");
}

void CShowReport::SetLocked(bool locked) { PublishEvent(locked ? "locked" : "unlocked"); }

void CShowReport::Stopped() { PublishEvent("stopped"); }

CShowReport::Snapshot CShowReport::Now() const {
  Snapshot snapshot;
  snapshot.paused = paused_.load();
  std::lock_guard guard(lock_);
  snapshot.shown = shown_;
  if (intervalRunning_) {
    // Unsigned subtraction survives the wrap of the tick count: a start of 0xFFFFFF00 and a tick
    // of 0x100 give 512 ms. Of an interval of 30000 ms, 29488 are then left; an overdue one
    // reports 0.
    const DWORD elapsed = GetTickCount() - intervalStart_;
    snapshot.millisecondsLeft = elapsed < intervalLength_ ? intervalLength_ - elapsed : 0;
  }
  return snapshot;
}

// Not freed, so threads still reporting during exit find it alive.
CShowReport& TheShowReport() {
  static CShowReport* report = new CShowReport();
  return *report;
}
