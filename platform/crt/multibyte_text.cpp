/*
 * Turns text in the locale's encoding into wide characters and upper-cases wide text, without
 * giving up on malformed bytes.
 */
#include "platform/crt/multibyte_text.h"

#include <cstring>
#include <cwchar>
#include <cwctype>

std::wstring DecodeMultibyte(const char* text) {
  std::wstring characters;
  if (!text) return characters;
  std::size_t remaining = std::strlen(text);
  std::mbstate_t state{};
  // In a UTF-8 locale the bytes 41 FF 42 give three characters: A, 0xFF and B.
  while (remaining > 0) {
    wchar_t character = 0;
    std::size_t used = std::mbrtowc(&character, text, remaining, &state);
    if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
      // Invalid or cut-off sequence: the byte stands for itself and decoding starts afresh.
      character = static_cast<wchar_t>(static_cast<unsigned char>(*text));
      used = 1;
      // After an invalid sequence the conversion state is unspecified, so the next byte needs a
      // fresh one.
      state = std::mbstate_t{};
    } else if (used == 0) {
      break;
    }
    characters.push_back(character);
    text += used;
    remaining -= used;
  }
  return characters;
}

std::wstring UpperCaseWide(std::wstring text) {
  for (wchar_t& character : text) character = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(character)));
  return text;
}
