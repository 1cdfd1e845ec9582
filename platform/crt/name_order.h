// The order in which folder listings come: by name, letter case ignored, as the file systems
// of the design's desktop list a folder. Names that differ only in case keep a fixed order
// (by their bytes), so the order never depends on how the disk happens to store them.
#pragma once

#include <string_view>

namespace platform::files {

// True when `left` comes before `right`. Letters compare by their upper case (ASCII letters
// directly, other characters of UTF-8 names through the C library's towupper); a byte that
// starts no valid UTF-8 character stands for itself and sorts after every character.
bool NameComesBefore(std::string_view left, std::string_view right);

}  // namespace platform::files
