#include "engine/picture_file.h"

#include <cstring>
#include <cwctype>
#include <string>
#include <string_view>

#include "platform/crt/multibyte_text.h"

namespace {

constexpr std::size_t kExtensionLength = 4;
constexpr std::wstring_view kPictureExtensions[] = {L".JPG", L".GIF", L".BMP", L".TIF", L".PNG",
                                                    L".MNG", L".TGA", L".PCX", L".J2K", L".JBG"};

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// One character against the upper-case letter of an extension. Besides the locale's own
// upper-casing, an ASCII letter always matches its ASCII capital, so that a locale whose
// capital of "i" is a dotted I still finds ".gif" and ".tif".
bool MatchesCapital(wchar_t character, wchar_t capital) {
  if (character == capital) return true;
  if (character < 0x80) return character >= L'a' && character <= L'z' && character - L'a' + L'A' == capital;
  return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(character))) == capital;
}

bool EndsWithPictureExtension(std::wstring_view ending) {
  for (std::wstring_view extension : kPictureExtensions) {
    bool equal = true;
    for (std::size_t i = 0; i < kExtensionLength && equal; ++i) equal = MatchesCapital(ending[i], extension[i]);
    if (equal) return true;
  }
  return false;
}

constexpr std::string_view kMoreFormatsExtensions[] = {".jpeg", ".jpe", ".jfif", ".tiff", ".webp", ".avif",
                                                     ".heic", ".heif", ".jxl",  ".jp2",  ".svg"};

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithIgnoringAsciiCase(std::string_view name, std::string_view lowerEnding) {
  if (name.size() < lowerEnding.size()) return false;
  const std::string_view tail = name.substr(name.size() - lowerEnding.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (AsciiLower(tail[i]) != lowerEnding[i]) return false;
  }
  return true;
}

}  // namespace

std::string MoreFormatsExtension(const char* path) {
  if (!path) return {};
  const char* slash = std::strrchr(path, '/');
  const std::string_view name = slash ? slash + 1 : path;
  for (std::string_view extension : kMoreFormatsExtensions) {
    if (EndsWithIgnoringAsciiCase(name, extension)) return std::string(extension);
  }
  return {};
}

bool IsMoreFormatsPictureFile(const char* path) { return !MoreFormatsExtension(path).empty(); }

bool IsPictureFile(const char* path) {
  if (!path) return false;
  // No extension holds a '/', and no multibyte character has a '/' byte inside it, so the
  // last four characters of the path are those of its last name, or the path is not a
  // picture.
  const char* slash = std::strrchr(path, '/');
  const std::string_view name = slash ? slash + 1 : path;
  if (IsAscii(name)) {
    if (name.size() < kExtensionLength) return false;
    const std::string_view tail = name.substr(name.size() - kExtensionLength);
    const wchar_t characters[kExtensionLength] = {static_cast<unsigned char>(tail[0]), static_cast<unsigned char>(tail[1]),
                                                  static_cast<unsigned char>(tail[2]), static_cast<unsigned char>(tail[3])};
    return EndsWithPictureExtension(std::wstring_view(characters, kExtensionLength));
  }
  const std::wstring characters = DecodeMultibyte(std::string(name).c_str());
  if (characters.size() < kExtensionLength) return false;
  return EndsWithPictureExtension(std::wstring_view(characters).substr(characters.size() - kExtensionLength));
}
