// Internal: where Blt puts what it draws through a clipper bound to a window.
#pragma once

#include "platform/ddraw/present_backend.h"
#include "platform/wintypes.h"

namespace platform::ddraw {

// The part of the window that can show anything, in the coordinates GetWindowRect answers: the
// whole window while it and all its parents are shown; false when nothing of it can be seen.
// Takes the window system's lock: call it without the adapter's mutex.
bool VisiblePartOfWindow(HWND window, RECT& visible);

// Stores `pixels` (which cover `screenArea`, inside `windowRect`) as the window's pixels and
// hands them to the painter. Call it without the adapter's mutex.
void PutWindowPixels(HWND window, const RECT& windowRect, const RECT& screenArea, const XrgbImage& pixels);

}  // namespace platform::ddraw
