/*
 * Holds one constant table that ties each transition's identifier to its list text, its effect and
 * its family, and offers it in two ways: as a whole for listing, and by identifier for running one
 * effect. The lookup computes the position from the identifier instead of searching, so the order
 * of the rows is part of the contract. Effects are stored as member pointers and need a wallpaper
 * object to be called on.
 */
#include "transitions/catalogue.h"

namespace transitions {
namespace {

using F = EffectFamily;

// Filled in list order; the transition page lists these texts exactly so, unsorted.
constexpr TransitionEntry kCatalogue[] = {
    {1, "Sliding from Left", "SlidingFromLeft", &CWallpaper::SlidingFromLeft, F::SlidesMovesPullsDoors},
    {2, "Sliding from Right", "SlidingFromRight", &CWallpaper::SlidingFromRight, F::SlidesMovesPullsDoors},
    {3, "Sliding from Top", "SlidingFromTop", &CWallpaper::SlidingFromTop, F::SlidesMovesPullsDoors},
    {4, "Sliding from Bottom", "SlidingFromBottom", &CWallpaper::SlidingFromBottom, F::SlidesMovesPullsDoors},
    {5, "Fade-in", "FadeIn", &CWallpaper::FadeIn, F::FadeFog},
    {6, "Clock Pointer", "ClockPointer", &CWallpaper::ClockPointer, F::ClockCirclesCrossesZoom},
    {7, "Cycle Zoom In", "CycleZoomIn", &CWallpaper::CycleZoomIn, F::ClockCirclesCrossesZoom},
    {8, "Cycle Zoom Out", "CycleZoomOut", &CWallpaper::CycleZoomOut, F::ClockCirclesCrossesZoom},
    {9, "Cross In", "CrossIn", &CWallpaper::CrossIn, F::ClockCirclesCrossesZoom},
    // The desktop runs the stripes for "Cross Out" and the corners for "Cross Show".
    {10, "Cross Out", "CrossStripes", &CWallpaper::CrossStripes, F::ClockCirclesCrossesZoom},
    {11, "Cross Show", "CrossCorners", &CWallpaper::CrossCorners, F::ClockCirclesCrossesZoom},
    {12, "Zoom In", "ZoomIn", &CWallpaper::ZoomIn, F::ClockCirclesCrossesZoom},
    {13, "Close Screen", "CloseScreen", &CWallpaper::CloseScreen, F::SlidesMovesPullsDoors},
    {14, "Open Screen", "OpenScreen", &CWallpaper::OpenScreen, F::SlidesMovesPullsDoors},
    {15, "Vertical Line", "VerticalLine", &CWallpaper::VerticalLine, F::LinesBlocksDiagonals},
    {16, "Horazontal Line", "HorizontalLine", &CWallpaper::HorizontalLine, F::LinesBlocksDiagonals},
    {17, "Diagonal Bottom Right", "DiagonalBottomRight", &CWallpaper::DiagonalBottomRight, F::LinesBlocksDiagonals},
    {18, "Diagonal Top Right", "DiagonalTopRight", &CWallpaper::DiagonalTopRight, F::LinesBlocksDiagonals},
    {19, "Diagonal Bottom Left", "DiagonalBottomLeft", &CWallpaper::DiagonalBottomLeft, F::LinesBlocksDiagonals},
    // Virtual: called through the wallpaper's table.
    {20, "Diagonal Top Left", "DiagonalTopLeft", &CWallpaper::DiagonalTopLeft, F::LinesBlocksDiagonals},
    {21, "Pull Left", "PullLeft", &CWallpaper::PullLeft, F::SlidesMovesPullsDoors},
    {22, "Pull Right", "PullRight", &CWallpaper::PullRight, F::SlidesMovesPullsDoors},
    {23, "Pull Up", "PullUp", &CWallpaper::PullUp, F::SlidesMovesPullsDoors},
    {24, "Pull Down", "PullDown", &CWallpaper::PullDown, F::SlidesMovesPullsDoors},
    {25, "Squares", "Squares", &CWallpaper::Squares, F::LinesBlocksDiagonals},
    {26, "Helix", "Helix", &CWallpaper::Helix, F::LinesBlocksDiagonals},
    {27, "Move Left", "MoveLeft", &CWallpaper::MoveLeft, F::SlidesMovesPullsDoors},
    {28, "Move Right", "MoveRight", &CWallpaper::MoveRight, F::SlidesMovesPullsDoors},
    {29, "Move Up", "MoveUp", &CWallpaper::MoveUp, F::SlidesMovesPullsDoors},
    {30, "Move Down", "MoveDown", &CWallpaper::MoveDown, F::SlidesMovesPullsDoors},
    {31, "Vertical Shutter", "VerticalShutter", &CWallpaper::VerticalShutter, F::ShuttersIntercross},
    {32, "Horizontal Shutter", "HorizontalShutter", &CWallpaper::HorizontalShutter, F::ShuttersIntercross},
    {33, "Vertical Intercross", "VerticalIntercross", &CWallpaper::VerticalIntercross, F::ShuttersIntercross},
    {34, "Horizontal Intercross", "HorizontalIntercross", &CWallpaper::HorizontalIntercross, F::ShuttersIntercross},
    {35, "Left Fog", "LeftFog", &CWallpaper::LeftFog, F::FadeFog},
    {36, "Right Fog", "RightFog", &CWallpaper::RightFog, F::FadeFog},
};
// The array takes its size from its rows, so a row added or dropped without changing
// kLastTransitionId stops the build. Only the count is checked: two swapped rows or a repeated
// identifier would still compile, and FindTransition would then return the wrong entry.
static_assert(std::size(kCatalogue) == kLastTransitionId);

}  // namespace

// The span refers to the constant table itself, so it stays valid for the whole run and nothing
// has to be freed.
std::span<const TransitionEntry> TransitionCatalogue() { return kCatalogue; }

const TransitionEntry* FindTransition(DWORD id) {
  // Identifiers are unsigned, so 0 has to be turned away here: subtracting 1 from it would wrap
  // round to a huge index. 37 is refused by the upper bound. Callers must test for null before
  // using the effect.
  if (id < kFirstTransitionId || id > kLastTransitionId) return nullptr;
  // Identifier 5 gives index 4, the "Fade-in" row.
  return &kCatalogue[id - kFirstTransitionId];
}

}  // namespace transitions
