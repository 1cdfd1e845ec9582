// The real `vellora` program on a private Xvfb: a picture folder of the test's own, the show
// started as a user starts it (DISPLAY set, the X11 desktop), driven by XTest input and
// vellora-ctl, and read back from the root window's pixels and the show's status.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <X11/Xlib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ddraw/present_backend.h"
#include "platform/x11/x_connection.h"
#include "tests/platform_x11/xvfb_server.h"
#include "tests/support/bmp_file.h"

namespace x11show {

struct CtlOutcome {
  int status = -1;  // exit status, -1 when it did not run or end
  std::string out;  // standard output and error
};

// The value after "name: " on its line of a status text, "" when the line is missing.
std::string Field(const std::string& text, const std::string& name);

// What the show is set to before it starts.
struct ShowSettings {
  DWORD fit = 1;      // 1 fit to the screen, 0 full size
  DWORD options = 0;  // 2 auto move, 4 transitions, 8 always active
  std::vector<std::uint32_t> transitions;  // the effects to choose from (with options bit 4)
  // The remembered answer to "disable the show?" when another wallpaper comes: -1 none (the
  // show asks), 0 No (the other wallpaper is removed), 1 Yes (the show stops while it stays).
  int rememberedAnswer = -1;
};

class ShowOnX11 : public ::testing::Test {
 protected:
  void TearDown() override;

  // A private server with this screen ("640x480x24"); skips the test without Xvfb.
  void StartServer(const std::string& screen);
  // A picture of the folder, a 24-bit BMP.
  std::string AddPicture(const std::string& name, int width, int height, const testsupport::ColourAt& colour);
  std::string AddSolidPicture(const std::string& name, int width, int height, std::uint32_t rgb);
  // Writes the settings and starts the program; `environment` adds NAME=value entries.
  void StartShow(const ShowSettings& settings, const std::vector<std::string>& environment = {});
  // Runs vellora-ctl with the test's environment (its session) plus `environment`; DISPLAY is
  // the test's server unless `environment` names another or "DISPLAY=" drops it.
  CtlOutcome Ctl(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});
  // Runs a program of the build (its path under the build folder) the same way, to its end.
  CtlOutcome RunToEnd(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment = {});
  std::string PictureOnShow();  // the "picture" of the status, "" when none answers
  // Waits (bounded) until the status names a picture of the folder and the screen, not black
  // in its middle, has not changed for `stillMs`; that picture, or "" when it did not settle.
  std::string WaitForPictureAtRest(int limitMs = 30000, int stillMs = 600);
  // Ends the show with SIGTERM (bounded); its exit status, or -1 when it had to be killed.
  int EndShow();
  // Ends the show with SIGKILL: nothing of it runs its leaving.
  void KillShow();
  // What the program wrote on its standard output and error so far.
  std::string ShowLog() const;

  platform::ddraw::XrgbImage Capture();
  std::uint32_t Pixel(int x, int y);
  // XTest input, as a user's mouse and keyboard give it (the pointer is moved, not warped).
  void MovePointer(int x, int y);
  void TurnWheel(unsigned button);  // 4 away from the user, 5 towards
  void PressKey(KeySym key);
  // Another client's plain window, mapped, filled with `pixel`.
  Window OpenForeignWindow(int x, int y, unsigned width, unsigned height, unsigned long pixel);

  // A tray (trayer) on the test's server, as a desktop panel gives one; skips the test when
  // trayer is missing.
  void StartTray();
  // True when the tray has taken in an icon and shows it.
  bool TrayIconShown();
  // From now on, every top-level window that a client other than those already on the display
  // maps (the show's) is noted, through a connection of the test's own.
  void WatchNewTopLevels();
  // The windows noted so far ("0x600006 279x154+0+0 \"Vellora\""), in the order they were mapped.
  std::vector<std::string> NewTopLevelsMapped();

  std::unique_ptr<x11_test::XvfbServer> server_;
  std::unique_ptr<platform::x11::XConnection> probe_;  // the test's own client
  std::filesystem::path folder_;
  std::filesystem::path log_;
  pid_t show_ = -1;
  std::unique_ptr<x11_test::BackgroundProgram> tray_;
  std::unique_ptr<platform::x11::XConnection> mapWatch_;  // SubstructureNotify on the root
  std::vector<Window> knownTopLevels_;  // the root's children when the watch began
  std::vector<std::string> newTopLevels_;
};

// Polls `condition` every 20 ms up to `limitMs`.
bool WaitUntil(const std::function<bool()>& condition, int limitMs);

}  // namespace x11show
