// One show per X display: the running show owns the selection `_VELLORA_SHOW_S<screen>` through
// a window of a connection it keeps open for its life; the window names the show's process
// (`_VELLORA_SHOW_PID`) and its session (`_VELLORA_SHOW_SESSION`: the user and the runtime
// folder). A show of another session that finds the selection owned is refused; one of the
// same session is let through, to end as a second copy of a session always has. The selection
// goes with the owner's connection, so a killed show never blocks the next.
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
  // Takes the display for this process; another desktop of this process or of its session on
  // the same display is granted, holding nothing.
  static Outcome Take(const std::string& displayName);
  ShowClaim(std::unique_ptr<XConnection> connection, Window owner);
  ~ShowClaim();
  ShowClaim(const ShowClaim&) = delete;
  ShowClaim& operator=(const ShowClaim&) = delete;
  // False for a desktop let through beside the show that holds the display: it leaves the
  // root and the server as it found them.
  bool Holds() const { return connection_ != nullptr; }

 private:
  std::unique_ptr<XConnection> connection_;  // null for a shared claim
  Window owner_ = None;
};

}  // namespace platform::x11
