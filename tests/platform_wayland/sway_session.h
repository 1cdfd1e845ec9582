// A private headless sway for one test: the pixman renderer, no input devices, small outputs
// placed by the test's configuration, a runtime folder of its own. sway refuses to run as root:
// under root (CI) it runs as the unprivileged user 65534 through setpriv, and the test, as root,
// reaches its socket by its full path. Stopped with the object.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/desktop_types.h"

namespace wayland_test {

class SwaySession {
 public:
  // `outputs` headless outputs, configured by `config` (sway's configuration text). Null, with
  // `whyNot` set, when sway, grim or swaymsg is missing or sway does not come up.
  static std::unique_ptr<SwaySession> Start(int outputs, const std::string& config, std::string* whyNot);
  ~SwaySession();
  SwaySession(const SwaySession&) = delete;
  SwaySession& operator=(const SwaySession&) = delete;

  // The compositor's socket, by its full path (what WAYLAND_DISPLAY may hold).
  const std::string& Socket() const { return socket_; }
  // Runs swaymsg with `arguments`; true when it succeeded.
  bool Command(const std::vector<std::string>& arguments) const;
  // One output as grim captures it (0x00RRGGBB); empty when the capture failed.
  platform::desktop::XrgbImage Capture(const std::string& output) const;
  // Runs `argv` as the session's user with the session's environment and `extra` variables;
  // its exit status, or -1 when it could not run or took longer than `timeoutMs`.
  int Run(const std::vector<std::string>& argv, const std::vector<std::string>& extra = {},
          int timeoutMs = 10000) const;
  // Starts `argv` as the session's user in the background; its process id (-1: not started).
  pid_t StartClient(const std::vector<std::string>& argv, const std::vector<std::string>& extra = {}) const;

 private:
  explicit SwaySession(std::string folder) : folder_(std::move(folder)) {}
  std::vector<std::string> AsUser(const std::vector<std::string>& argv, const std::vector<std::string>& extra) const;
  bool WaitForSockets();

  const std::string folder_;  // the runtime folder
  pid_t pid_ = -1;
  std::string socket_;
  std::string ipcSocket_;
};

// Waits for a process the test started, up to `timeoutMs`; its exit status, or -1 when it did
// not end in time (it is then killed) or did not exit normally.
int WaitForExit(pid_t pid, int timeoutMs);

}  // namespace wayland_test
