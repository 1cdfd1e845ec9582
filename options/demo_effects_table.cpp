// The preview's effects by list index (the catalogue's order).
#include <array>

#include "options/demo_effects.h"

namespace {

using namespace demo_effects;

// Index 0 is the runner's own operation; it is not in this table.
constexpr std::array<DemoEffect, 36> kEffects = {
    nullptr,
    SlidingFromRight,
    SlidingFromTop,
    SlidingFromBottom,
    FadeIn,
    ClockPointer,
    CycleZoomIn,
    CycleZoomOut,
    CrossIn,
    CrossCorners,
    CrossStripes,
    ZoomIn,
    CloseScreen,
    OpenScreen,
    VerticalLine,
    HorizontalLine,
    DiagonalBottomRight,
    DiagonalTopRight,
    DiagonalBottomLeft,
    DiagonalTopLeft,
    PullLeft,
    PullRight,
    PullUp,
    PullDown,
    Squares,
    Helix,
    MoveLeft,
    MoveRight,
    MoveUp,
    MoveDown,
    VerticalShutter,
    HorizontalShutter,
    VerticalIntercross,
    HorizontalIntercross,
    LeftFog,
    RightFog,
};

}  // namespace

DemoEffect DemoEffectAt(int index) {
  if (index < 1 || index >= static_cast<int>(kEffects.size())) return nullptr;
  return kEffects[static_cast<std::size_t>(index)];
}
