// The program's icon: a framed landscape picture whose lower right part already shows the next
// picture (an evening landscape) behind a bright diagonal wipe. Drawn at any size, each pixel
// averaged from 4 × 4 samples so the edges stay smooth at 16 pixels as at 64.
#include <algorithm>
#include <cmath>

#include "res/program_resources.h"

namespace res {
namespace {

struct Colour {
  double r, g, b, a;
};

Colour Mix(Colour from, Colour to, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

constexpr Colour kTransparent{0, 0, 0, 0};
constexpr Colour kFrame{0.16, 0.22, 0.33, 1};
constexpr Colour kFrameLight{0.30, 0.39, 0.55, 1};
constexpr Colour kDaySkyTop{0.20, 0.48, 0.85, 1};
constexpr Colour kDaySkyLow{0.72, 0.88, 1.00, 1};
constexpr Colour kSun{1.00, 0.83, 0.25, 1};
constexpr Colour kDayHillFar{0.36, 0.68, 0.36, 1};
constexpr Colour kDayHillNear{0.20, 0.52, 0.25, 1};
constexpr Colour kEveningSkyTop{0.55, 0.25, 0.55, 1};
constexpr Colour kEveningSkyLow{1.00, 0.62, 0.30, 1};
constexpr Colour kEveningHillFar{0.35, 0.30, 0.45, 1};
constexpr Colour kEveningHillNear{0.18, 0.16, 0.28, 1};
constexpr Colour kWipe{1.0, 1.0, 0.95, 1};

// Signed distance to a rounded square centred at 0.5 with half side `half` and corner `radius`.
double RoundedSquare(double x, double y, double half, double radius) {
  double dx = std::max(std::abs(x - 0.5) - (half - radius), 0.0);
  double dy = std::max(std::abs(y - 0.5) - (half - radius), 0.0);
  return std::sqrt(dx * dx + dy * dy) - radius;
}

// The landscape at a point of the picture area (u, v in 0 … 1).
Colour Landscape(double u, double v, bool evening) {
  const double horizon = 0.62;
  const double farHill = horizon + 0.07 * std::sin(u * 5.0 + 0.6) - 0.05;
  const double nearHill = horizon + 0.10 + 0.06 * std::sin(u * 4.0 + 2.4);
  if (v > nearHill) return evening ? kEveningHillNear : kDayHillNear;
  if (v > farHill) return evening ? kEveningHillFar : kDayHillFar;
  const double sunX = evening ? 0.30 : 0.70;
  const double sunY = evening ? 0.52 : 0.28;
  if (std::hypot(u - sunX, v - sunY) < 0.12) return kSun;
  return evening ? Mix(kEveningSkyTop, kEveningSkyLow, v / horizon) : Mix(kDaySkyTop, kDaySkyLow, v / horizon);
}

Colour Sample(double x, double y) {
  if (RoundedSquare(x, y, 0.47, 0.14) > 0) return kTransparent;
  const double inset = 0.10;
  if (RoundedSquare(x, y, 0.47 - inset, 0.05) > 0) return Mix(kFrameLight, kFrame, y);
  const double u = (x - 0.03 - inset) / (0.94 - 2 * inset);
  const double v = (y - 0.03 - inset) / (0.94 - 2 * inset);
  const double wipe = u + v - 1.05;
  if (std::abs(wipe) < 0.045) return kWipe;
  return Landscape(u, v, wipe > 0);
}

std::uint32_t Pack(const Colour& c) {
  auto channel = [](double value) { return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
  // Colours were summed pre-multiplied; undo that for the stored straight alpha.
  const double alpha = c.a;
  if (alpha <= 0) return 0;
  return channel(alpha) << 24 | channel(c.r / alpha) << 16 | channel(c.g / alpha) << 8 | channel(c.b / alpha);
}

}  // namespace

platform::user::ArgbImage DrawProgramIcon(int size) {
  platform::user::ArgbImage image;
  if (size <= 0) return image;
  image.width = image.height = size;
  image.pixels.resize(static_cast<std::size_t>(size) * size);
  constexpr int kSamples = 4;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      Colour sum{0, 0, 0, 0};
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double x = (px + (sx + 0.5) / kSamples) / size;
          const double y = (py + (sy + 0.5) / kSamples) / size;
          const Colour c = Sample(x, y);
          sum.r += c.r * c.a;
          sum.g += c.g * c.a;
          sum.b += c.b * c.a;
          sum.a += c.a;
        }
      }
      constexpr double kCount = kSamples * kSamples;
      image.pixels[static_cast<std::size_t>(py) * size + px] =
          Pack(Colour{sum.r / kCount, sum.g / kCount, sum.b / kCount, sum.a / kCount});
    }
  }
  return image;
}

}  // namespace res
