// The pointing hand over the about page's links: black outline, white fill, 32 × 32 with the
// hot spot at the tip of the index finger.
#include <array>
#include <string_view>

#include "res/program_resources.h"

namespace res {
namespace {

// 'X' outline, '.' fill, ' ' transparent.
constexpr std::array<std::string_view, 22> kHand = {
    "     XX          ",
    "    X..X         ",
    "    X..X         ",
    "    X..X         ",
    "    X..X         ",
    "    X..XXX       ",
    "    X..X..XXX    ",
    "    X..X..X..XX  ",
    "    X..X..X..X.X ",
    "XX  X..X..X..X..X",
    "X..XX...........X",
    "X...X...........X",
    " X..............X",
    "  X.............X",
    "  X.............X",
    "   X...........X ",
    "   X...........X ",
    "    X.........X  ",
    "    X.........X  ",
    "     X........X  ",
    "     X........X  ",
    "     XXXXXXXXXX  ",
};

}  // namespace

platform::user::ArgbImage DrawHandCursor() {
  platform::user::ArgbImage image;
  image.width = image.height = 32;
  image.pixels.assign(32 * 32, 0);
  for (std::size_t row = 0; row < kHand.size(); ++row) {
    for (std::size_t column = 0; column < kHand[row].size(); ++column) {
      const char mark = kHand[row][column];
      const std::uint32_t pixel = mark == 'X' ? 0xFF000000u : mark == '.' ? 0xFFFFFFFFu : 0;
      image.pixels[row * 32 + column + 1] = pixel;
    }
  }
  return image;
}

}  // namespace res
