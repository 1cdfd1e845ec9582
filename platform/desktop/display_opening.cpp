/*
 * Provides the one process-wide mutex for display openings, built on first use.
 */
#include "platform/desktop/display_opening.h"

namespace platform::desktop {

std::mutex& DisplayOpeningLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace platform::desktop
