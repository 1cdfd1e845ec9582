// An X server of the test's own (Xvfb) with a tray (trayer), started once for the test program
// and ended with it, and the input and screenshot tools the GUI tests use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace gui_test {

// Starts Xvfb on a free display and trayer on it; false (with the reason) when either is
// missing or does not come up within a few seconds.
bool StartXSession(std::string& whyNot);
void StopXSession();
// A click of `button` (1 left, 3 right) at a screen point, and a key by its X keysym name.
void ClickAt(int x, int y, int button = 1);
void PressKey(const char* keysymName);
// The embedded icons: windows with _XEMBED_INFO that a tray has taken in and shows.
int EmbeddedTrayIcons(int* x = nullptr, int* y = nullptr, int* width = nullptr, int* height = nullptr);
// Writes the screen as a PNG when ImageMagick's import is there; answers the file or "".
std::string Screenshot(const std::string& name);

// Reads the screen's pixels (0x00RRGGBB, row after row) through a connection of its own, so
// that a thread of the test can watch the screen, and click, while the toolkit draws. One
// thread at a time.
class ScreenReader {
 public:
  ScreenReader();
  ~ScreenReader();
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;
  // False (pixels empty) when the area is not on the screen or the server does not answer.
  bool Read(const RECT& area, std::vector<std::uint32_t>& pixels);
  // A left click at a screen point, through this reader's connection.
  void Click(int x, int y);

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;  // the X connection of this reader
};

// Writes pixels (0x00RRGGBB) as a PNG in the screenshots folder (a PPM when ImageMagick's
// convert is missing); answers the file or "".
std::string SavePicture(const std::string& name, int width, int height, const std::vector<std::uint32_t>& pixels);
// Runs a program on the test's X server and answers its exit status (-1 when it did not run
// or took longer than ten seconds).
int RunOnDisplay(const std::vector<std::string>& argv);

}  // namespace gui_test
