// Puts a decoded picture into a picture surface, in the surface's pixel format.
#pragma once

#include "platform/wintypes.h"

class CPictureSurface;
class CxImage;

// Fills the surface with the colour, then draws the picture (resampled and centred) into it:
// RGB formats through the surface's device context, with red and blue exchanged afterwards for
// the BGR formats (2, 3, 5, 8); YUV formats through a memory device context read back with
// GetPixel, two pixels to a pair. False when a step fails (except the final exchange, whose
// lock failing leaves the picture as drawn).
bool PutPicture(CPictureSurface& surface, CxImage& picture, DWORD fillColour);
// The same with the picture scaled to `drawTo` (surface coordinates; what lies outside the
// surface is cut off and never computed) instead of fitted and centred.
bool PutPicture(CPictureSurface& surface, CxImage& picture, DWORD fillColour, const RECT& drawTo);
