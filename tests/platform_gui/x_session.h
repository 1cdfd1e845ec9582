// An X server of the test's own (Xvfb) with a tray (trayer), started once for the test program
// and ended with it, and the input and screenshot tools the GUI tests use.
#pragma once

#include <string>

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

}  // namespace gui_test
