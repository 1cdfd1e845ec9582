// Text in the current locale's multibyte encoding, taken character by character.
#pragma once

#include <string>

// The characters of `text` as wide characters, decoded with the current locale (LC_CTYPE).
// A byte that does not start a valid character stands for itself, so every byte of the
// text is accounted for.
std::wstring DecodeMultibyte(const char* text);
// The text upper-cased character by character (towupper of the current locale).
std::wstring UpperCaseWide(std::wstring text);
