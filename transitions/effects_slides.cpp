// Slides, moves, pulls and screen doors: the new picture replaces the old one by rectangles
// that move in a straight line. Every frame is drawn into the back buffer and shown by a flip.
#include <memory>

#include "display/overlay_surface.h"
#include "display/picture_surface.h"
#include "engine/wallpaper.h"
#include "transitions/effects_frames.h"

namespace {

using transitions::CountDown;
using transitions::CountUp;
using transitions::EffectPace;
using transitions::effects::EffectArea;
using transitions::effects::FlippedFrame;
using transitions::effects::MakeRect;
using transitions::effects::PaceOf;
using transitions::effects::PauseThenStopRequested;

constexpr DWORD kSlidePauseMs = 15;
constexpr DWORD kCloseScreenPauseMs = 0;
constexpr DWORD kOpenScreenPauseMs = 10;

// ---- Slides -------------------------------------------------------------------------------

// The loop of a slide: a runs from `first` by `delta`, upwards while a < bound, downwards
// while a > bound.
struct Sweep {
  LONG first;
  LONG delta;
  LONG bound;

  bool Covers(LONG a) const { return delta > 0 ? a < bound : a > bound; }
  long long Steps() const { return delta > 0 ? CountUp(first, bound, delta) : CountDown(first, bound + 1LL, -delta); }
};

// The part of the new picture one frame copies into the back buffer, if any.
struct FrameCopy {
  bool drawn;
  RECT part;
  LONG x;
  LONG y;
};

// Primes the chain, shows one frame per step of the sweep with a 15 ms pause and completes
// the new picture with a final copy, also after an abort; the final copy is not checked. Under
// a transition time the slide moves by larger steps: the steps between two shown frames are
// passed over.
template <typename FrameAt>
bool RunSlide(CWallpaper& wallpaper, Sweep sweep, FrameAt frameAt) {
  if (!wallpaper.PrimeChain()) return false;
  const EffectPace pace = PaceOf(wallpaper, sweep.Steps(), FlippedFrame(kSlidePauseMs));
  long long step = 0;
  for (LONG a = sweep.first; sweep.Covers(a); a += sweep.delta) {
    if (!pace.EndsFrame(step++)) continue;
    const FrameCopy copy = frameAt(a);
    if (copy.drawn) {
      if (!CWallpaper::Copy(wallpaper.backBuffer, copy.x, copy.y, wallpaper.screenBuffer, copy.part)) return false;
      if (!wallpaper.Flip()) return false;
    }
    if (PauseThenStopRequested(wallpaper, kSlidePauseMs)) break;
  }
  wallpaper.FinalCopy();
  return true;
}

// ---- Moves and pulls ------------------------------------------------------------------------

enum class PushDirection { Left, Right, Up, Down };

// What a push frame copies at distance a: the old picture shifted by a, and the strip of the
// new picture that entered.
struct PushFrame {
  FrameCopy oldPart;
  FrameCopy newStrip;
};

PushFrame PushFrameAt(PushDirection direction, LONG a, LONG w, LONG h) {
  switch (direction) {
    case PushDirection::Left:
      return {{a != w, MakeRect(a, 0, w, h), 0, 0}, {a != 0, MakeRect(0, 0, a, h), w - a, 0}};
    case PushDirection::Right:
      return {{a != w, MakeRect(0, 0, w - a, h), a, 0}, {a != 0, MakeRect(w - a, 0, w, h), 0, 0}};
    case PushDirection::Up:
      return {{a != h, MakeRect(0, a, w, h), 0, 0}, {a != 0, MakeRect(0, 0, w, a), 0, h - a}};
    case PushDirection::Down:
    default:
      return {{a != h, MakeRect(0, 0, w, h - a), 0, a}, {a != 0, MakeRect(0, h - a, w, h), 0, 0}};
  }
}

bool Horizontal(PushDirection direction) {
  return direction == PushDirection::Left || direction == PushDirection::Right;
}

// The pause of a push frame and whether the abort test comes before it.
struct PushPacing {
  DWORD pauseMs;
  bool checkBeforePause;
};

bool CopyPart(CWallpaper& wallpaper, CSurface* source, const FrameCopy& copy) {
  return !copy.drawn || CWallpaper::Copy(wallpaper.backBuffer, copy.x, copy.y, source, copy.part);
}

// One frame per distance a = 0, s, 2s, ... across the screen: the old picture from
// `oldSource` shifted by a, the new strip from the screen buffer, then a flip. True at the end
// or at an abort. Under a transition time the distances between two shown frames are passed
// over.
bool RunPushFrames(CWallpaper& wallpaper, PushDirection direction, CSurface* oldSource, PushPacing pacing) {
  const EffectArea area = EffectArea::Of(wallpaper);
  const LONG distance = Horizontal(direction) ? area.width : area.height;
  const LONG crossSize = Horizontal(direction) ? area.height : area.width;
  const EffectPace pace = PaceOf(wallpaper, CountUp(0, distance, area.step), FlippedFrame(pacing.pauseMs));
  long long step = 0;
  for (LONG a = 0; a < distance; a += area.step) {
    if (!pace.EndsFrame(step++)) continue;
    if (crossSize != 0) {
      const PushFrame frame = PushFrameAt(direction, a, area.width, area.height);
      if (!CopyPart(wallpaper, oldSource, frame.oldPart)) return false;
      if (!CopyPart(wallpaper, wallpaper.screenBuffer, frame.newStrip)) return false;
    }
    if (!wallpaper.Flip()) return false;
    if (pacing.checkBeforePause && wallpaper.AbortRequested()) return true;
    Sleep(pacing.pauseMs);
    if (!pacing.checkBeforePause && wallpaper.AbortRequested()) return true;
  }
  return true;
}

// A move shifts the back buffer within itself, so each buffer of the chain moves by the sum of
// the distances of the frames it received. No final copy.
bool RunMove(CWallpaper& wallpaper, PushDirection direction, PushPacing pacing) {
  if (!wallpaper.PrimeChain()) return false;
  return RunPushFrames(wallpaper, direction, wallpaper.backBuffer, pacing);
}

// A pull shifts a saved copy of the old picture, so every frame shows it moved by exactly a.
// No final copy.
bool RunPull(CWallpaper& wallpaper, PushDirection direction) {
  const EffectArea area = EffectArea::Of(wallpaper);
  if (!wallpaper.PrimeChain()) return false;
  std::unique_ptr<CPictureSurface> oldPicture = wallpaper.CreateOldPictureCopy();
  if (!oldPicture) return false;
  if (!CWallpaper::Copy(oldPicture.get(), 0, 0, wallpaper.overlay, MakeRect(0, 0, area.width, area.height))) {
    return false;
  }
  return RunPushFrames(wallpaper, direction, oldPicture.get(), PushPacing{wallpaper.xStep, false});
}

}  // namespace

bool CWallpaper::SlidingFromLeft() {
  const EffectArea area = EffectArea::Of(*this);
  return RunSlide(*this, Sweep{0, area.step, area.width}, [area](LONG a) {
    return FrameCopy{a != 0 && area.width != 0 && area.height != 0,
                     MakeRect(area.width - a, 0, area.width, area.height), 0, 0};
  });
}

// Flips with DDFLIP_WAIT like the other slides: a flip that does not wait fails while the
// previous one is still pending, which would end the slide after its first frame.
bool CWallpaper::SlidingFromRight() {
  const EffectArea area = EffectArea::Of(*this);
  return RunSlide(*this, Sweep{area.width - 1, -area.step, 0}, [area](LONG a) {
    return FrameCopy{area.width != 0 && area.height != 0, MakeRect(0, 0, area.width - a, area.height), a, 0};
  });
}

bool CWallpaper::SlidingFromTop() {
  const EffectArea area = EffectArea::Of(*this);
  return RunSlide(*this, Sweep{1, area.step, area.height}, [area](LONG a) {
    return FrameCopy{area.width != 0 && area.height != 0,
                     MakeRect(0, area.height - a, area.width, area.height), 0, 0};
  });
}

bool CWallpaper::SlidingFromBottom() {
  const EffectArea area = EffectArea::Of(*this);
  return RunSlide(*this, Sweep{area.height - 1, -area.step, 0}, [area](LONG a) {
    return FrameCopy{area.width != 0 && area.height != 0, MakeRect(0, 0, area.width, area.height - a), 0, a};
  });
}

bool CWallpaper::MoveLeft() { return RunMove(*this, PushDirection::Left, PushPacing{xStep, false}); }
bool CWallpaper::MoveRight() { return RunMove(*this, PushDirection::Right, PushPacing{xStep, true}); }
bool CWallpaper::MoveUp() { return RunMove(*this, PushDirection::Up, PushPacing{xStep, false}); }
bool CWallpaper::MoveDown() { return RunMove(*this, PushDirection::Down, PushPacing{0, false}); }

bool CWallpaper::PullLeft() { return RunPull(*this, PushDirection::Left); }
bool CWallpaper::PullRight() { return RunPull(*this, PushDirection::Right); }
bool CWallpaper::PullUp() { return RunPull(*this, PushDirection::Up); }
bool CWallpaper::PullDown() { return RunPull(*this, PushDirection::Down); }

// The two halves of the new picture close in from the sides; the centre column is drawn only
// by the final copy, which is not checked.
bool CWallpaper::CloseScreen() {
  const EffectArea area = EffectArea::Of(*this);
  const LONG middle = area.width / 2;
  const LONG rightHalf = middle + 1;
  if (!PrimeChain()) return false;
  const EffectPace pace = PaceOf(*this, CountUp(0, middle, area.step), FlippedFrame(kCloseScreenPauseMs));
  long long step = 0;
  for (LONG a = 0; a < middle; a += area.step) {
    if (!pace.EndsFrame(step++)) continue;
    if (a != 0 && area.height != 0) {
      if (!Copy(backBuffer, 0, 0, screenBuffer, MakeRect(middle - a, 0, middle, area.height))) return false;
      if (!Copy(backBuffer, area.width - a, 0, screenBuffer, MakeRect(rightHalf, 0, rightHalf + a, area.height))) {
        return false;
      }
    }
    if (!Flip()) return false;
    if (PauseThenStopRequested(*this, kCloseScreenPauseMs)) break;
  }
  FinalCopy();
  return true;
}

// The old picture splits in the middle and both halves move out to the sides. The halves come
// from a saved copy of the old picture; each frame starts from the one just shown. No final
// copy.
bool CWallpaper::OpenScreen() {
  const EffectArea area = EffectArea::Of(*this);
  const LONG w = area.width;
  const LONG h = area.height;
  const LONG middle = w / 2;
  const LONG rightHalf = middle + 1;

  std::unique_ptr<CPictureSurface> oldPicture = CreateOldPictureCopy();
  if (!oldPicture) return false;
  if (!Copy(oldPicture.get(), 0, 0, overlay, MakeRect(0, 0, w, h))) return false;
  if (!PrimeChain()) return false;

  const EffectPace pace = PaceOf(*this, CountUp(0, middle, area.step), FlippedFrame(kOpenScreenPauseMs));
  long long step = 0;
  for (LONG a = 0; a < middle; a += area.step) {
    if (!pace.EndsFrame(step++)) continue;
    if (a != middle && h != 0) {
      if (!Copy(backBuffer, 0, 0, oldPicture.get(), MakeRect(a, 0, middle, h))) return false;
    }
    if (rightHalf != w - a && h != 0) {
      if (!Copy(backBuffer, middle + a + 1, 0, oldPicture.get(), MakeRect(rightHalf, 0, w - a, h))) return false;
    }
    if (a != 0 && h != 0) {
      if (!Copy(backBuffer, middle - a, 0, screenBuffer, MakeRect(middle - a, 0, middle + a, h))) return false;
    }
    if (!Flip() || !CopyOverlayToBackBuffer()) return false;
    if (PauseThenStopRequested(*this, kOpenScreenPauseMs)) return true;
  }
  return true;
}
