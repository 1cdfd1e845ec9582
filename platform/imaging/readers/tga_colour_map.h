// TGA colours: 15-, 16-, 24- and 32-bit values as pixels and colour map entries hold them,
// and the colour map of colour-mapped pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/imaging/readers/byte_reader.h"
#include "platform/imaging/readers/picture_builder.h"

namespace platform::imaging::readers {

// 15 and 16 bits are 5-5-5 (the top bit is not alpha); 32 bits carry alpha only when the
// picture declares attribute bits.
inline Bgra TgaColourAt(const std::uint8_t* bytes, unsigned bits, bool withAlpha) {
  if (bits <= 16) {
    const unsigned value = LoadU16(bytes);
    return Bgra{Expand5(value & 31), Expand5((value >> 5) & 31), Expand5((value >> 10) & 31), 255};
  }
  return Bgra{bytes[0], bytes[1], bytes[2], bits == 32 && withAlpha ? bytes[3] : std::uint8_t{255}};
}

class TgaColourMap {
 public:
  // Reads `length` entries of `entryBits` whose first index is `first`.
  bool Read(ByteReader& in, unsigned first, unsigned length, unsigned entryBits, bool withAlpha) {
    const std::size_t entryBytes = (entryBits + 7u) / 8;
    const std::uint8_t* entries = nullptr;
    if (!in.Bytes(entryBytes * length, entries)) return false;
    first_ = first;
    colours_.resize(length);
    for (std::size_t i = 0; i < colours_.size(); ++i) {
      colours_[i] = TgaColourAt(entries + i * entryBytes, entryBits, withAlpha);
    }
    return true;
  }

  // Indexes outside the map give black.
  Bgra operator[](unsigned index) const {
    if (index < first_ || index - first_ >= colours_.size()) return Bgra{};
    return colours_[index - first_];
  }

 private:
  unsigned first_ = 0;
  std::vector<Bgra> colours_;
};

}  // namespace platform::imaging::readers
