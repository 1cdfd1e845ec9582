// One channel of a 16- or 32-bit bitmap pixel.
#pragma once

#include <bit>
#include <cstdint>

namespace platform::imaging::readers {

// One channel of a 16- or 32-bit pixel: a contiguous run of bits, scaled to 8 bits.
class ChannelMask {
 public:
  bool Set(std::uint32_t mask) {
    mask_ = mask;
    if (mask == 0) return true;
    shift_ = std::countr_zero(mask);
    const std::uint32_t run = mask >> shift_;
    if ((run & (run + 1)) != 0) return false;  // the run has gaps
    max_ = run;
    return true;
  }

  bool present() const { return mask_ != 0; }

  std::uint8_t Extract(std::uint32_t pixel, std::uint8_t absent) const {
    if (mask_ == 0) return absent;
    const std::uint32_t value = (pixel & mask_) >> shift_;
    if (max_ == 255) return static_cast<std::uint8_t>(value);
    return static_cast<std::uint8_t>((std::uint64_t{value} * 255 + max_ / 2) / max_);
  }

 private:
  std::uint32_t mask_ = 0;
  int shift_ = 0;
  std::uint32_t max_ = 1;
};

}  // namespace platform::imaging::readers
