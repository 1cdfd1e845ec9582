// The presentation routines: each lays out the first screen image of the new picture in
// the screen buffer, runs one transition onto the overlay's flip chain, and for a picture
// larger than the screen scrolls once across it. The wallpaper object calls exactly one of
// them per picture, by its show mode.
#pragma once

#include "engine/show_presenters.h"

class CWallpaper;

namespace transitions {

// Modes 1 and 5: the picture is not larger than the screen. `represent` changes nothing.
bool PresentFitting(CWallpaper& wallpaper, int represent = 0);
// Mode 2: taller than the screen only.
bool PresentTaller(CWallpaper& wallpaper);
// Mode 3: wider than the screen only.
bool PresentWider(CWallpaper& wallpaper);
// Mode 4: wider and taller.
bool PresentLarger(CWallpaper& wallpaper);

// The four routines above, for InstallShowPresenters.
ShowPresenters ShowPresenterTable();

}  // namespace transitions
