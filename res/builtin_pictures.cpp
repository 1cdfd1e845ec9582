/*
 * Finds a compiled-in picture by searching the table from its start; the first match wins.
 */
#include "res/builtin_pictures.h"

namespace res {

std::span<const std::uint8_t> FindBuiltinPicture(int id) {
  for (std::size_t i = 0; i < kBuiltinPictureCount; ++i) {
    if (kBuiltinPictures[i].id == id) return {kBuiltinPictures[i].bytes, kBuiltinPictures[i].size};
  }
  return {};
}

}  // namespace res
