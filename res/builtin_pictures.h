// The built-in pictures compiled into the program: JPEG resources 154 and 155 (shown while
// the picture folder is empty) and 156 (the first picture of the transition preview).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace res {

constexpr int kEmptyFolderPictureA = 154;
constexpr int kEmptyFolderPictureB = 155;
constexpr int kPreviewStartPicture = 156;
constexpr int kBuiltinPictureWidth = 200;
constexpr int kBuiltinPictureHeight = 150;

struct BuiltinPicture {
  int id;
  const unsigned char* bytes;
  std::size_t size;
};

extern const BuiltinPicture kBuiltinPictures[];
extern const std::size_t kBuiltinPictureCount;

// The JPEG bytes of a built-in picture; empty for an unknown id.
std::span<const std::uint8_t> FindBuiltinPicture(int id);

}  // namespace res
