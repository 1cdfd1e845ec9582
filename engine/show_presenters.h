// The presentation routine of each show mode. They live in the layer above the engine (the
// transitions), which the engine does not call by name: the program's start-up installs them
// once (InstallShowPresenters(transitions::ShowPresenterTable())), and every wallpaper object
// made afterwards takes them.
#pragma once

class CWallpaper;

struct ShowPresenters {
  bool (*fitting)(CWallpaper&, int represent) = nullptr;  // modes 1 and 5
  bool (*taller)(CWallpaper&) = nullptr;                  // mode 2
  bool (*wider)(CWallpaper&) = nullptr;                   // mode 3
  bool (*larger)(CWallpaper&) = nullptr;                  // mode 4
};

// Process-wide; set before the first wallpaper object is made. Reading and installing may
// happen on any thread.
void InstallShowPresenters(const ShowPresenters& presenters);
ShowPresenters InstalledShowPresenters();
