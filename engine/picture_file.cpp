#include "engine/picture_file.h"

#include <string>
#include <string_view>

#include "engine/multibyte_text.h"

namespace {

constexpr std::size_t kExtensionLength = 4;
constexpr std::wstring_view kPictureExtensions[] = {L".JPG", L".GIF", L".BMP", L".TIF", L".PNG",
                                                    L".MNG", L".TGA", L".PCX", L".J2K", L".JBG"};

}  // namespace

bool IsPictureFile(const char* path) {
  const std::wstring characters = DecodeMultibyte(path);
  if (characters.size() < kExtensionLength) return false;
  const std::wstring ending = UpperCaseWide(characters.substr(characters.size() - kExtensionLength));
  for (std::wstring_view extension : kPictureExtensions) {
    if (ending == extension) return true;
  }
  return false;
}
