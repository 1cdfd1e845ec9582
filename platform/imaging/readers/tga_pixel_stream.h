// The stored pixels of a TGA picture, plain or in run-length packets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/imaging/readers/byte_reader.h"

namespace platform::imaging::readers {

// Hands out the stored pixels one by one, unpacking run-length packets (a header byte: top bit
// for a repeated pixel, low seven bits for the count less one). Packets may run across rows.
class TgaPixelStream {
 public:
  TgaPixelStream(ByteReader& in, std::size_t pixelBytes, bool runLength)
      : in_(in), pixelBytes_(pixelBytes), runLength_(runLength) {}

  const std::uint8_t* Next() {
    const std::uint8_t* pixel = nullptr;
    if (!runLength_) return in_.Bytes(pixelBytes_, pixel) ? pixel : nullptr;
    if (packetLeft_ == 0) {
      std::uint8_t packet = 0;
      if (!in_.U8(packet)) return nullptr;
      packetLeft_ = (packet & 0x7Fu) + 1;
      repeated_ = nullptr;
      if ((packet & 0x80) && !in_.Bytes(pixelBytes_, repeated_)) return nullptr;
    }
    --packetLeft_;
    if (repeated_) return repeated_;
    return in_.Bytes(pixelBytes_, pixel) ? pixel : nullptr;
  }

 private:
  ByteReader& in_;
  std::size_t pixelBytes_;
  bool runLength_;
  std::size_t packetLeft_ = 0;
  const std::uint8_t* repeated_ = nullptr;
};

}  // namespace platform::imaging::readers
