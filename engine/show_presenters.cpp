/*
 * Keeps one process-wide table of presentation routines behind a mutex; it is copied whole in both
 * directions, so no reader sees a half-written table.
 */
#include "engine/show_presenters.h"

#include <mutex>

namespace {

struct PresenterSlot {
  std::mutex lock;  // guards presenters
  ShowPresenters presenters;
};

PresenterSlot& Slot() {
  static PresenterSlot slot;
  return slot;
}

}  // namespace

void InstallShowPresenters(const ShowPresenters& presenters) {
  std::lock_guard guard(Slot().lock);
  Slot().presenters = presenters;
}

ShowPresenters InstalledShowPresenters() {
  std::lock_guard guard(Slot().lock);
  return Slot().presenters;
}
