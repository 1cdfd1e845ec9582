// The fill of picture and overlay surfaces: the colour converted into the surface's format.
#pragma once

#include "platform/wintypes.h"

class CSurface;

// RGB formats (0 to 9): the converted value through the surface's colour fill. YUV formats: the
// surface locked whole (DDLOCK_WAIT), every pixel pair of every row written with the colour's
// YUV bytes, the thread yielding after each row; false when the lock fails.
bool FillInFormat(CSurface& surface, int formatIndex, DWORD colour);
