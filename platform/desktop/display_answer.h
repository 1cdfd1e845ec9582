// What a desktop's display says when the platform asks whether the desktop can run on it.
#pragma once

namespace platform::desktop {

enum class DisplayAnswer {
  Silent,      // nothing answers there
  Unsuitable,  // a display answers but cannot hold the show (it lacks what the desktop needs)
  Answers,
};

}  // namespace platform::desktop
