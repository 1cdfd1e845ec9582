#include "platform/crt/name_order.h"

#include <cwctype>

namespace platform::files {

namespace {

// Above every Unicode character: where a stray byte goes.
constexpr char32_t kStrayByteBase = 0x110000;

// Decodes one character of `text` from `at` and moves past it. Invalid sequences give the
// first byte alone, mapped above the Unicode range.
char32_t NextCharacter(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  std::size_t length = 0;
  char32_t value = 0;
  if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
  } else if (lead >= 0xE0) {
    length = 3;
    value = lead & 0x0Fu;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  }
  if (length == 0 || at + length > text.size()) {
    ++at;
    return kStrayByteBase + lead;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0u) != 0x80u) {
      ++at;
      return kStrayByteBase + lead;
    }
    value = (value << 6) | (next & 0x3Fu);
  }
  at += length;
  return value;
}

char32_t UpperCase(char32_t character) {
  if (character >= kStrayByteBase) return character;
  return static_cast<char32_t>(std::towupper(static_cast<wint_t>(character)));
}

// Negative, zero or positive as `left` sorts before, with or after `right`, case ignored.
int CompareFolded(std::string_view left, std::string_view right) {
  std::size_t l = 0;
  std::size_t r = 0;
  while (l < left.size() && r < right.size()) {
    const auto leftByte = static_cast<unsigned char>(left[l]);
    const auto rightByte = static_cast<unsigned char>(right[r]);
    char32_t leftUpper;
    char32_t rightUpper;
    if (leftByte < 0x80 && rightByte < 0x80) {  // the usual case, without a call
      leftUpper = (leftByte >= 'a' && leftByte <= 'z') ? leftByte - 0x20u : leftByte;
      rightUpper = (rightByte >= 'a' && rightByte <= 'z') ? rightByte - 0x20u : rightByte;
      ++l;
      ++r;
    } else {
      leftUpper = UpperCase(NextCharacter(left, l));
      rightUpper = UpperCase(NextCharacter(right, r));
    }
    if (leftUpper != rightUpper) return leftUpper < rightUpper ? -1 : 1;
  }
  if (l < left.size()) return 1;
  if (r < right.size()) return -1;
  return 0;
}

}  // namespace

bool NameComesBefore(std::string_view left, std::string_view right) {
  const int folded = CompareFolded(left, right);
  if (folded != 0) return folded < 0;
  return left < right;
}

}  // namespace platform::files
