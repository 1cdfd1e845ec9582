// A private Xvfb server for one test: started with -displayfd so it picks a free display,
// -noreset so retained resources outlive their clients, stopped with the object.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace x11_test {

class XvfbServer {
 public:
  // `screen` as Xvfb's -screen takes it ("1024x768x24"); null when Xvfb is missing or does not
  // come up within a few seconds.
  static std::unique_ptr<XvfbServer> Start(const std::string& screen, const std::vector<std::string>& extra = {});
  XvfbServer(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  const std::string& display() const { return display_; }  // ":N"
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
  std::string display_;
};

// Runs a program with DISPLAY set to `display`, its output discarded; its exit status, or -1
// when it could not run or took longer than `timeoutMs`.
int RunOnDisplay(const std::string& display, const std::vector<std::string>& argv, int timeoutMs = 10000);

// A program running in the background on the display (a compositing manager), ended with the
// object.
class BackgroundProgram {
 public:
  static std::unique_ptr<BackgroundProgram> Start(const std::string& display, const std::vector<std::string>& argv);
  explicit BackgroundProgram(pid_t pid) : pid_(pid) {}
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;
  bool Running() const;

 private:
  pid_t pid_;
};

bool ProgramInstalled(const std::string& name);

}  // namespace x11_test
