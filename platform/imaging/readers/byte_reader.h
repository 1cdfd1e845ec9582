// Bounds-checked little-endian reading of an untrusted byte range.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::imaging::readers {

inline std::uint16_t LoadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t LoadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::int32_t LoadI32(const std::uint8_t* p) { return static_cast<std::int32_t>(LoadU32(p)); }

// A cursor over [data, data + size). Every read checks what is left first and answers
// false, without moving, when the range ends too early.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t size() const { return size_; }
  std::size_t position() const { return position_; }
  std::size_t remaining() const { return size_ - position_; }

  bool Seek(std::size_t position) {
    if (position > size_) return false;
    position_ = position;
    return true;
  }

  bool Skip(std::size_t count) {
    if (count > remaining()) return false;
    position_ += count;
    return true;
  }

  // Points at the next `count` bytes and moves past them.
  bool Bytes(std::size_t count, const std::uint8_t*& bytes) {
    if (count > remaining()) return false;
    bytes = data_ + position_;
    position_ += count;
    return true;
  }

  bool U8(std::uint8_t& value) {
    if (remaining() < 1) return false;
    value = data_[position_++];
    return true;
  }

  bool U16(std::uint16_t& value) {
    if (remaining() < 2) return false;
    value = LoadU16(data_ + position_);
    position_ += 2;
    return true;
  }

  bool U32(std::uint32_t& value) {
    if (remaining() < 4) return false;
    value = LoadU32(data_ + position_);
    position_ += 4;
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

}  // namespace platform::imaging::readers
