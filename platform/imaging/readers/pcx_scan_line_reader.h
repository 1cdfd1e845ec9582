// The run-length coding of PCX scan lines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/imaging/readers/byte_reader.h"

namespace platform::imaging::readers {

// Unpacks the scan lines: a byte with both top bits set repeats the next byte by its low six
// bits; any other byte stands for itself. A run may carry on into the next line.
class PcxScanLineReader {
 public:
  PcxScanLineReader(const std::uint8_t* data, std::size_t size, bool encoded) : in_(data, size), encoded_(encoded) {}

  bool Read(std::uint8_t* line, std::size_t length) {
    for (std::size_t i = 0; i < length;) {
      if (runLeft_ == 0 && !StartRun()) return false;
      if (runLeft_ == 0) continue;  // a run of length zero
      line[i++] = runValue_;
      --runLeft_;
    }
    return true;
  }

 private:
  bool StartRun() {
    std::uint8_t code = 0;
    if (!in_.U8(code)) return false;
    if (encoded_ && (code & 0xC0) == 0xC0) {
      runLeft_ = code & 0x3F;
      return in_.U8(runValue_);
    }
    runLeft_ = 1;
    runValue_ = code;
    return true;
  }

  ByteReader in_;
  bool encoded_;
  std::size_t runLeft_ = 0;
  std::uint8_t runValue_ = 0;
};

}  // namespace platform::imaging::readers
