// How a decoded picture is sized for the screen ("Fit" and "Position") and which show mode
// the sized picture gets.
#pragma once

#include "platform/wintypes.h"

namespace engine {

// Show modes of a presented picture.
enum ShowMode : int {
  kModeNone = 0,     // nothing shown yet
  kModeFits = 1,     // fits the screen
  kModeTaller = 2,   // taller than the screen only
  kModeWider = 3,    // wider than the screen only
  kModeLarger = 4,   // wider and taller
  kModeShrunk = 5,   // fits after "Fit Image" shrank it
};

// "Fit" and "Position" values of the settings.
constexpr int kFitFullSize = 0;
constexpr int kFitImage = 1;
constexpr int kPositionAuto = 0;
constexpr int kPositionCenter = 1;
constexpr int kPositionTile = 2;
constexpr int kPositionStretch = 3;
// Of our own: the picture, smaller or larger, covers the screen exactly, its proportions kept,
// centred; what sticks out is cut off.
constexpr int kPositionFill = 4;

struct SizingInput {
  DWORD pictureWidth;   // decoded size
  DWORD pictureHeight;
  DWORD screenWidth;
  DWORD screenHeight;
  DWORD overlayWidth;
  DWORD overlayHeight;
  DWORD formatIndex;  // of the overlay
  int fit;
  int position;
};

struct SizedPicture {
  DWORD width;
  DWORD height;
  bool shrunk;
  // The size the decoded picture is resampled to before it goes into its surface (the
  // surface itself may be narrower on a YUV overlay).
  DWORD resampleWidth;
  DWORD resampleHeight;
  // "Fill": the picture is drawn into its surface scaled to `cover` (left, top, right, bottom in
  // surface coordinates, reaching past the surface where it is cut) instead of resampled.
  bool covers = false;
  RECT cover{};
};

SizedPicture SizePicture(const SizingInput& input);

// Unsigned comparisons of the sized picture with the screen.
int ChooseShowMode(DWORD width, DWORD height, DWORD screenWidth, DWORD screenHeight, bool shrunk);

}  // namespace engine
