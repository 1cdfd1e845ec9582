// SVG pictures at the size of the screen the desktop reports now (kept apart from the drawing,
// whose toolkit headers cannot meet the platform's own types).
#include "platform/imaging/decoded_image.h"
#include "platform/user/system_params.h"

namespace platform::imaging {
namespace {

// Used when no screen can be asked (a process without a desktop).
constexpr int kFallbackWidth = 1024, kFallbackHeight = 768;

}  // namespace

bool DecodeSvg(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error) {
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  if (width <= 0 || height <= 0) {
    width = kFallbackWidth;
    height = kFallbackHeight;
  }
  return DecodeSvgAt(data, size, width, height, out, error);
}

}  // namespace platform::imaging
