// Steps shared by the presentation routines: composing the first screen image in the screen
// buffer and copying the screen buffer into every buffer of the flip chain.
#pragma once

#include "platform/wintypes.h"

class CWallpaper;

namespace transitions {

// Fills the screen buffer with the desktop colour and copies `part` of the picture to
// (x, y) in it. False when either fails.
bool ComposeOnDesktopColour(CWallpaper& wallpaper, const RECT& part, LONG x, LONG y);
// Copies the whole screen buffer into the back buffer and flips, once for every buffer of
// the chain (onto the overlay itself when it has no back buffer). Stops at the first
// failure; answers the number of buffers that were shown.
DWORD FillChainFromScreenBuffer(CWallpaper& wallpaper);
// True when every buffer of the chain was filled.
bool FillWholeChain(CWallpaper& wallpaper);

}  // namespace transitions
