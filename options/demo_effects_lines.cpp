// Lines, diagonals, squares and helix of the preview: the new picture shown piece by piece in
// place.
#include <algorithm>
#include <numeric>
#include <vector>

#include "options/demo_effect_frame.h"
#include "options/demo_effects.h"
#include "platform/crt/crt.h"

namespace demo_effects {
namespace {

// Entries not yet used, each drawn once at random: a drawn entry is replaced by the last one.
class RandomPool {
 public:
  explicit RandomPool(int size) : entries_(static_cast<std::size_t>(size)) {
    std::iota(entries_.begin(), entries_.end(), 0);
  }
  bool Empty() const { return entries_.empty(); }
  int Remaining() const { return static_cast<int>(entries_.size()); }
  int Take(int position) {
    const int entry = entries_[static_cast<std::size_t>(position)];
    entries_[static_cast<std::size_t>(position)] = entries_.back();
    entries_.pop_back();
    return entry;
  }

 private:
  std::vector<int> entries_;
};

// Lines in random order, each shown at once; after every `step` lines the stop test and 5 ms.
template <typename LineRect>
bool RandomLines(CDemoTransition& runner, int lineCount, LineRect lineRect) {
  return RunEffectBody(runner, [&] {
    RandomPool pool(lineCount);
    for (int shown = 1; !pool.Empty(); ++shown) {
      const int pick = static_cast<int>(static_cast<long long>(crt::rand()) * pool.Remaining() / (crt::kRandMax + 1));
      CopyNewInPlace(runner, lineRect(pool.Take(pick)));
      runner.ShowFrame();
      if (shown % runner.Step() == 0) {
        if (runner.StopRequested()) break;
        FrameSleep(runner, 5);
      }
    }
    return EffectEnd::FinalCopy;
  });
}

// Direction of a diagonal run and how its blocks meet the right and bottom edges.
struct Diagonal {
  int dx = 0;
  int dy = 0;
  bool pinToEdges = false;  // a block on or past the right or bottom edge is drawn at W - s or H - s
};

// One diagonal of s x s blocks from (x, y) until it leaves the picture in its direction; blocks
// are clipped to the picture, those wholly off it skipped.
void DrawDiagonal(CDemoTransition& runner, int x, int y, const Diagonal& run) {
  const int w = runner.Width(), h = runner.Height(), s = runner.Step();
  auto inRun = [&] {
    const bool horizontal = run.dx > 0 ? (run.pinToEdges ? x <= w : x < w) : x + s > 0;
    const bool vertical = run.dy > 0 ? y <= h : y + s > 0;
    return horizontal && vertical;
  };
  for (; inRun(); x += run.dx * s, y += run.dy * s) {
    int left = x, top = y;
    if (run.pinToEdges) {
      if (left >= w) left = w - s;
      if (top >= h) top = h - s;
    }
    const RECT block{std::max(0, left), std::max(0, top), std::min(w, left + s), std::min(h, top + s)};
    if (block.right > block.left && block.bottom > block.top) CopyNewInPlace(runner, block);
  }
}

// Every diagonal from the given starts, one per frame.
template <typename Starts>
bool Diagonals(CDemoTransition& runner, const Diagonal& run, Starts starts) {
  return RunEffectBody(runner, [&] {
    starts([&](int x, int y) {
      DrawDiagonal(runner, x, y, run);
      return EndFrame(runner, 2);
    });
    return EffectEnd::FinalCopy;
  });
}

}  // namespace

bool VerticalLine(CDemoTransition& runner) {
  const int h = runner.Height();
  return RandomLines(runner, runner.Width(), [h](int x) { return RECT{x, 0, x + 1, h}; });
}

bool HorizontalLine(CDemoTransition& runner) {
  const int w = runner.Width();
  return RandomLines(runner, runner.Height(), [w](int y) { return RECT{0, y, w, y + 1}; });
}

bool DiagonalBottomRight(CDemoTransition& runner) {
  const int w = runner.Width(), h = runner.Height(), s = runner.Step();
  return Diagonals(runner, Diagonal{1, -1, false}, [=](auto frame) {
    for (int x = w - s; x >= 0; x -= s) {
      if (!frame(x, h - s)) return;
    }
    for (int y = h - s; y > -s; y -= s) {
      if (!frame(0, y)) return;
    }
  });
}

bool DiagonalTopRight(CDemoTransition& runner) {
  const int w = runner.Width(), h = runner.Height(), s = runner.Step();
  return Diagonals(runner, Diagonal{1, 1, true}, [=](auto frame) {
    for (int x = w - s; x >= 1; x -= s) {
      if (!frame(x, 0)) return;
    }
    for (int y = 0; y < h; y += s) {
      if (!frame(0, y)) return;
    }
  });
}

bool DiagonalBottomLeft(CDemoTransition& runner) {
  const int w = runner.Width(), h = runner.Height(), s = runner.Step();
  return Diagonals(runner, Diagonal{-1, -1, false}, [=](auto frame) {
    for (int x = 0; x < w; x += s) {
      if (!frame(x, h)) return;
    }
    for (int y = h; y > 0; y -= s) {
      if (!frame(w, y)) return;
    }
  });
}

bool DiagonalTopLeft(CDemoTransition& runner) {
  const int w = runner.Width(), h = runner.Height(), s = runner.Step();
  return Diagonals(runner, Diagonal{-1, 1, true}, [=](auto frame) {
    for (int x = 0; x < w; x += s) {
      if (!frame(x, 0)) return;
    }
    for (int y = 0; y < h; y += s) {
      if (!frame(w, y)) return;
    }
  });
}

// 8 x 8 blocks in random order; the last column and row of blocks are pulled in to end at the
// picture's edges, so they overlap the ones before.
bool Squares(CDemoTransition& runner) {
  constexpr int kBlock = 8;
  return RunEffectBody(runner, [&runner] {
    const int w = runner.Width(), h = runner.Height();
    const int columns = w / kBlock + 1, rows = h / kBlock + 1;
    crt::srand(static_cast<unsigned>(crt::time(nullptr)));
    RandomPool pool(columns * rows);
    for (int shown = 1; !pool.Empty(); ++shown) {
      const int remaining = pool.Remaining();
      int pick = static_cast<int>(crt::rand() * (1.0 / 32767) * remaining);
      pick = std::min(pick, remaining - 1);
      const int block = pool.Take(pick);
      const int x = std::min((block % columns) * kBlock, w - kBlock);
      const int y = std::min((block / columns) * kBlock, h - kBlock);
      CopyNewInPlace(runner, RECT{x, y, x + kBlock, y + kBlock});
      runner.ShowFrame();
      if (shown % (3 * runner.Step()) == 0) FrameSleep(runner, 1);
      if (runner.StopRequested()) break;
    }
    return EffectEnd::FinalCopy;
  });
}

// Blocks of W/12 x H/12 along a clockwise spiral from the top-left corner inward.
bool Helix(CDemoTransition& runner) {
  return RunEffectBody(runner, [&runner] {
    const int w = runner.Width(), h = runner.Height();
    const int bw = w / 12, bh = h / 12;
    if (bw <= 0 || bh <= 0) return EffectEnd::FinalCopy;
    const int count = (h / bh + 1) * (w / bw + 1);
    int column = -1, row = 0, dx = 1, dy = 0;
    int top = 0, right = 0, bottom = 0, left = 0;
    int drawn = 0, turnsInARow = 0;
    auto turn = [&](int& side, int newDx, int newDy) {
      ++side;
      column -= dx;
      row -= dy;
      dx = newDx;
      dy = newDy;
      ++turnsInARow;
    };
    // Four turns without a block between them mean the spiral has nowhere left to go.
    while (drawn < count && turnsInARow < 4) {
      column += dx;
      row += dy;
      const int x = bw * column, y = bh * row;
      if (x > w - bw * right) {
        turn(top, 0, 1);
      } else if (x < bw * left) {
        turn(bottom, 0, -1);
      } else if (y < bh * top) {
        turn(left, 1, 0);
      } else if (y > h - bh * bottom) {
        turn(right, -1, 0);
      } else {
        turnsInARow = 0;
        CopyNewInPlace(runner, RECT{x, y, std::min(w, x + bw), std::min(h, y + bh)});
        ++drawn;
        if (!EndFrame(runner, 10)) break;
      }
    }
    return EffectEnd::FinalCopy;
  });
}

}  // namespace demo_effects
