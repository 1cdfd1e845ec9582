// One show per X display: the running show owns the selection `_VELLORA_SHOW_S<screen>` through
// a window of a connection it keeps open for its life; the window names the show's process
// (`_VELLORA_SHOW_PID`). A show that finds the selection owned by another process is refused;
// the selection goes with the owner's connection, so a killed show never blocks the next.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/x11/x_connection.h"

namespace platform::x11 {

class ShowClaim {
 public:
  struct Outcome {
    std::unique_ptr<ShowClaim> claim;  // null when refused (or the display does not answer)
    pid_t otherShow = 0;               // the process of the show that holds the display, when refused
    bool refused = false;
  };
  // Takes the display for this process; another desktop of this process on the same display
  // shares the claim (it is granted, holding nothing).
  static Outcome Take(const std::string& displayName);
  ShowClaim(std::unique_ptr<XConnection> connection, Window owner);
  ~ShowClaim();
  ShowClaim(const ShowClaim&) = delete;
  ShowClaim& operator=(const ShowClaim&) = delete;

 private:
  std::unique_ptr<XConnection> connection_;  // null for a shared claim
  Window owner_ = None;
};

}  // namespace platform::x11
