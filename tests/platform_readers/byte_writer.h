// Writes fixture bytes: little-endian fields one after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace readers_test {

using Bytes = std::vector<std::uint8_t>;

// Builds a byte vector by appending; each appending call returns the writer, so fields chain in
// file order. Wider integers are split down to U8, low byte first: U16(0x1234) adds 0x34, then
// 0x12. bytes() refers to the writer's own storage, so copy it to outlive the writer.
class ByteWriter {
 public:
  ByteWriter& U8(unsigned value) {
    // Keeps only the low eight bits, so 0x1FF is stored as 0xFF.
    bytes_.push_back(static_cast<std::uint8_t>(value));
    return *this;
  }
  ByteWriter& U16(unsigned value) { return U8(value & 0xFF).U8((value >> 8) & 0xFF); }
  ByteWriter& U32(std::uint32_t value) { return U16(value & 0xFFFF).U16(value >> 16); }
  ByteWriter& I32(std::int32_t value) { return U32(static_cast<std::uint32_t>(value)); }
  ByteWriter& Append(const Bytes& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }
  ByteWriter& Append(std::initializer_list<std::uint8_t> more) { return Append(Bytes(more)); }
  ByteWriter& Zeros(std::size_t count) {
    bytes_.resize(bytes_.size() + count, 0);
    return *this;
  }
  std::size_t size() const { return bytes_.size(); }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

}  // namespace readers_test
