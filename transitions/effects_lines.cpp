// Lines, squares, the helix and the diagonals: the new picture is uncovered piece by piece,
// each piece copied from the screen buffer straight onto the overlay at the same place. These
// effects neither prime the chain nor flip, and have no final copy.
#include <algorithm>
#include <new>
#include <optional>
#include <vector>

#include "display/overlay_surface.h"
#include "display/picture_surface.h"
#include "engine/wallpaper.h"
#include "platform/crt/crt.h"
#include "transitions/effects_frames.h"
#include "transitions/effects_random_order.h"

namespace {

using transitions::CountDown;
using transitions::CountUp;
using transitions::EffectPace;
using transitions::PacedSteps;
using transitions::PausedFrame;
using transitions::effects::EffectArea;
using transitions::effects::MakeRect;
using transitions::effects::PaceOf;
using transitions::effects::PauseThenStopRequested;
using transitions::effects::RandomOrder;

constexpr DWORD kLinePauseMs = 3;
constexpr DWORD kColumnsPerPause = 5;
constexpr DWORD kRowsPerPause = 3;

constexpr LONG kSquareSize = 8;
constexpr DWORD kSquaresPerPause = 60;
constexpr DWORD kSquaresPauseMs = 10;

constexpr LONG kHelixGrid = 16;
constexpr int kHelixCells = kHelixGrid * kHelixGrid;
constexpr DWORD kHelixPauseMs = 15;

constexpr DWORD kDiagonalPauseMs = 2;

// Copies a rectangle of the screen buffer onto the overlay at the same place.
bool Uncover(CWallpaper& wallpaper, const RECT& piece) {
  return CWallpaper::Copy(wallpaper.overlay, piece.left, piece.top, wallpaper.screenBuffer, piece);
}

// After every `piecesPerPause` pieces: the pause and the abort test; after the others a yield
// (Sleep 0) when `yieldBetween` is set. Under a transition time several runs of pieces go
// between two pauses.
struct RandomPacing {
  DWORD piecesPerPause;
  DWORD pauseMs;
  bool yieldBetween;
};

// Uncovers the pieces 0 .. count - 1 in random order.
template <typename PieceRect>
bool UncoverInRandomOrder(CWallpaper& wallpaper, DWORD count, RandomPacing pacing, PieceRect pieceRect) {
  std::optional<RandomOrder> order;
  try {
    order.emplace(count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  PacedSteps pauses(PaceOf(wallpaper, count / pacing.piecesPerPause, PausedFrame(pacing.pauseMs)));
  for (DWORD drawn = 1; drawn <= count; ++drawn) {
    if (!Uncover(wallpaper, pieceRect(order->Next()))) return false;
    if (drawn % pacing.piecesPerPause == 0) {
      const bool shown = pauses.Next();
      if (shown ? PauseThenStopRequested(wallpaper, pauses.Pace().PauseMs(pacing.pauseMs)) : wallpaper.AbortRequested()) {
        return true;
      }
    } else if (pacing.yieldBetween) {
      Sleep(0);
    }
  }
  return true;
}

// ---- Helix ----------------------------------------------------------------------------------

// Walks a 16 x 16 grid of cells clockwise from the top-left cell inwards. The edge counters
// say how many rings are done on each side; a step that passes an edge turns the walker and
// draws nothing.
class HelixWalker {
 public:
  HelixWalker(long long width, long long height)
      : width_(width), height_(height), cellWidth_(width >> 4), cellHeight_(height >> 4) {}

  // Advances to the next cell to draw and answers its rectangle.
  RECT NextCell() {
    for (;;) {
      column_ += dx_;
      row_ += dy_;
      if (width_ - cellWidth_ * right_ < cellWidth_ * column_ + cellWidth_) {
        ++top_;
        Turn(0, 1);
        --column_;
      } else if (cellWidth_ * column_ < cellWidth_ * left_) {
        ++bottom_;
        Turn(0, -1);
        ++column_;
      } else if (cellHeight_ * row_ < cellHeight_ * top_) {
        ++row_;
        ++left_;
        Turn(1, 0);
      } else if (height_ - cellHeight_ * bottom_ < cellHeight_ * row_ + cellHeight_) {
        --row_;
        ++right_;
        Turn(-1, 0);
      } else {
        return CellRect();
      }
    }
  }

 private:
  void Turn(long long dx, long long dy) {
    dx_ = dx;
    dy_ = dy;
  }
  RECT CellRect() const {
    const long long left = std::max(cellWidth_ * column_, 0LL);
    const long long top = std::max(cellHeight_ * row_, 0LL);
    const long long right = std::min(width_, cellWidth_ * column_ + cellWidth_);
    const long long bottom = std::min(height_, cellHeight_ * row_ + cellHeight_);
    return MakeRect(static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                    static_cast<LONG>(bottom));
  }

  long long width_;
  long long height_;
  long long cellWidth_;
  long long cellHeight_;
  long long column_ = -1;
  long long row_ = 0;
  long long dx_ = 1;
  long long dy_ = 0;
  long long top_ = 0;
  long long right_ = 0;
  long long bottom_ = 0;
  long long left_ = 0;
};

// ---- Diagonals ------------------------------------------------------------------------------

// Draws the s x s blocks of the diagonal walks. A position at or beyond the right or bottom
// edge is pulled back to the last block there; what is still outside is skipped.
class DiagonalBlocks {
 public:
  explicit DiagonalBlocks(CWallpaper& wallpaper) : wallpaper_(wallpaper), area_(EffectArea::Of(wallpaper)) {}

  LONG Width() const { return area_.width; }
  LONG Height() const { return area_.height; }
  LONG Step() const { return area_.step; }

  // False when the copy failed. While walks are gathered for one shown frame the block only
  // widens its row's span.
  bool Draw(LONG x, LONG y) {
    const LONG s = area_.step;
    if (x >= area_.width) x = area_.width - s;
    if (y >= area_.height) y = area_.height - s;
    if (x < 0 || x > area_.width - s || y < 0 || y > area_.height - s) return true;
    if (gathering_) {
      Gather(x, y);
      return true;
    }
    return Uncover(wallpaper_, MakeRect(x, y, x + s, y + s));
  }

  // The effect walks `walks` diagonals; under a transition time the walks between two pauses
  // are gathered and drawn as one span of blocks a row: the diagonals of a run lie side by side,
  // so each row of them is one piece, and the screen gets the same pixels in far fewer copies.
  void PlanWalks(long long walks) {
    pauses_ = PacedSteps(PaceOf(wallpaper_, walks, PausedFrame(kDiagonalPauseMs)));
    gathering_ = !pauses_.Pace().DesignPace();
    if (gathering_) spans_.assign(static_cast<std::size_t>(std::max<LONG>(area_.height, 0)), Span{});
  }

  enum class WalkEnd { Next, Stopped, Failed };

  // Ends one walk: at the end of a shown frame what was gathered is drawn, then the pause, then
  // the abort test.
  WalkEnd EndWalk() {
    if (!pauses_.Next()) return wallpaper_.AbortRequested() ? WalkEnd::Stopped : WalkEnd::Next;
    if (!DrawGathered()) return WalkEnd::Failed;
    return PauseThenStopRequested(wallpaper_, pauses_.Pace().PauseMs(kDiagonalPauseMs)) ? WalkEnd::Stopped
                                                                                        : WalkEnd::Next;
  }

  // The end of the last walk: whatever is still gathered is drawn. True unless a copy failed.
  bool Finish() { return DrawGathered(); }

 private:
  struct Span {
    LONG left = 0;
    LONG right = 0;  // empty while right <= left
  };

  void Gather(LONG x, LONG y) {
    Span& span = spans_[static_cast<std::size_t>(y)];
    if (span.right <= span.left) {
      span = Span{x, x + area_.step};
      touchedRows_.push_back(y);
      return;
    }
    span.left = std::min(span.left, x);
    span.right = std::max(span.right, x + area_.step);
  }

  bool DrawGathered() {
    bool drawn = true;
    for (const LONG y : touchedRows_) {
      Span& span = spans_[static_cast<std::size_t>(y)];
      if (drawn) drawn = Uncover(wallpaper_, MakeRect(span.left, y, span.right, y + area_.step));
      span = Span{};
    }
    touchedRows_.clear();
    return drawn;
  }

  CWallpaper& wallpaper_;
  EffectArea area_;
  PacedSteps pauses_{EffectPace()};
  bool gathering_ = false;
  std::vector<Span> spans_;         // by block row: the blocks gathered since the last shown frame
  std::vector<LONG> touchedRows_;  // the rows with a span, in the order first gathered
};

using WalkEnd = DiagonalBlocks::WalkEnd;

}  // namespace

bool CWallpaper::VerticalLine() {
  const EffectArea area = EffectArea::Of(*this);
  return UncoverInRandomOrder(*this, effectWidth, RandomPacing{kColumnsPerPause, kLinePauseMs, true},
                              [area](std::uint32_t column) {
                                const LONG x = static_cast<LONG>(column);
                                return MakeRect(x, 0, x + 1, area.height);
                              });
}

bool CWallpaper::HorizontalLine() {
  const EffectArea area = EffectArea::Of(*this);
  return UncoverInRandomOrder(*this, effectHeight, RandomPacing{kRowsPerPause, kLinePauseMs, true},
                              [area](std::uint32_t row) {
                                const LONG y = static_cast<LONG>(row);
                                return MakeRect(0, y, area.width, y + 1);
                              });
}

// 8 x 8 cells in random order, one extra column and row of cells held against the right and
// bottom edges. The generator is seeded with the time on every run.
bool CWallpaper::Squares() {
  const EffectArea area = EffectArea::Of(*this);
  const DWORD columns = (effectWidth >> 3) + 1;
  const DWORD rows = (effectHeight >> 3) + 1;
  crt::srand(static_cast<unsigned int>(crt::time(nullptr)));
  return UncoverInRandomOrder(*this, columns * rows, RandomPacing{kSquaresPerPause, kSquaresPauseMs, false},
                              [area, columns](std::uint32_t cell) {
                                const LONG x = std::min(static_cast<LONG>(cell % columns) * kSquareSize,
                                                        area.width - kSquareSize);
                                const LONG y = std::min(static_cast<LONG>(cell / columns) * kSquareSize,
                                                        area.height - kSquareSize);
                                return MakeRect(x, y, x + kSquareSize, y + kSquareSize);
                              });
}

// A spiral of 256 cells of (W >> 4) x (H >> 4) pixels; what lies right of or below the grid
// is left to the presentation routine.
bool CWallpaper::Helix() {
  HelixWalker walker(effectWidth, effectHeight);
  PacedSteps pauses(PaceOf(*this, kHelixCells, PausedFrame(kHelixPauseMs)));
  for (int drawn = 0; drawn < kHelixCells; ++drawn) {
    if (!Uncover(*this, walker.NextCell())) return false;
    const bool shown = pauses.Next();
    if (shown ? PauseThenStopRequested(*this, pauses.Pace().PauseMs(kHelixPauseMs)) : AbortRequested()) return true;
  }
  return true;
}

// Lines x + y = constant from the top-left corner to the bottom-right one.
bool CWallpaper::DiagonalTopLeft() {
  DiagonalBlocks blocks(*this);
  const LONG w = blocks.Width(), h = blocks.Height(), s = blocks.Step();
  blocks.PlanWalks(CountUp(0, w, s) + CountUp(0, h, s));
  for (LONG start = 0; start < w; start += s) {
    for (LONG j = 0; start - j * s >= 0; ++j) {
      if (!blocks.Draw(start - j * s, j * s)) return false;
    }
    if (const auto end = blocks.EndWalk(); end != WalkEnd::Next) return end == WalkEnd::Stopped;
  }
  for (LONG start = 0; start < h; start += s) {
    for (LONG j = 0; w - j * s >= w - h - start; ++j) {
      if (!blocks.Draw(w - j * s, start + j * s)) return false;
    }
    if (const auto end = blocks.EndWalk(); end != WalkEnd::Next) return end == WalkEnd::Stopped;
  }
  return blocks.Finish();
}

// Lines x + y = constant from the bottom-right corner to the top-left one; the line through
// (0, 0) is not drawn.
bool CWallpaper::DiagonalBottomRight() {
  DiagonalBlocks blocks(*this);
  const LONG w = blocks.Width(), h = blocks.Height(), s = blocks.Step();
  blocks.PlanWalks(CountDown(w - s, 1, s) + CountDown(h - s, 1, s));
  for (LONG start = w - s; start >= 1; start -= s) {
    for (LONG j = 0; start + j * s <= w; ++j) {
      if (!blocks.Draw(start + j * s, h - s - j * s)) return false;
    }
    if (const auto end = blocks.EndWalk(); end != WalkEnd::Next) return end == WalkEnd::Stopped;
  }
  for (LONG start = h - s; start >= 1; start -= s) {
    for (LONG j = 0; start - j * s >= 0; ++j) {
      if (!blocks.Draw(j * s, start - j * s)) return false;
    }
    if (const auto end = blocks.EndWalk(); end != WalkEnd::Next) return end == WalkEnd::Stopped;
  }
  return blocks.Finish();
}

// Lines x - y = constant from the top-right corner to the bottom-left one.
bool CWallpaper::DiagonalTopRight() {
  DiagonalBlocks blocks(*this);
  const LONG w = blocks.Width(), h = blocks.Height(), s = blocks.Step();
  blocks.PlanWalks(CountDown(w - s, 1, s) + CountUp(0, h - s, s));
  for (LONG start = w - s; start >= 1; start -= s) {
    for (LONG j = 0;; ++j) {
      const LONG x = start + j * s;
      const LONG y = j * s;
      if (!blocks.Draw(x, y)) return false;
      if (x >= w || y + s >= h) break;
    }
    if (const auto end = blocks.EndWalk(); end != WalkEnd::Next) return end == WalkEnd::Stopped;
  }
  for (LONG start = 0; start < h - s; start += s) {
    for (LONG j = 0; j * s < w && start + j * s < h; ++j) {
      if (!blocks.Draw(j * s, start + j * s)) return false;
    }
    if (const auto end = blocks.EndWalk(); end != WalkEnd::Next) return end == WalkEnd::Stopped;
  }
  return blocks.Finish();
}

// Lines x - y = constant from the bottom-left corner to the top-right one.
bool CWallpaper::DiagonalBottomLeft() {
  DiagonalBlocks blocks(*this);
  const LONG w = blocks.Width(), h = blocks.Height(), s = blocks.Step();
  blocks.PlanWalks(CountUp(0, w, s) + CountDown(h, 1, s));
  for (LONG start = 0; start < w; start += s) {
    for (LONG j = 0; start - j * s >= 0 && start - j * s <= w; ++j) {
      if (!blocks.Draw(start - j * s, h - j * s)) return false;
    }
    if (const auto end = blocks.EndWalk(); end != WalkEnd::Next) return end == WalkEnd::Stopped;
  }
  for (LONG start = h; start > 0; start -= s) {
    for (LONG j = 0; start - j * s >= 0; ++j) {
      if (!blocks.Draw(w - j * s, start - j * s)) return false;
    }
    if (const auto end = blocks.EndWalk(); end != WalkEnd::Next) return end == WalkEnd::Stopped;
  }
  return blocks.Finish();
}
