// Which files of the picture folder count as pictures.
#pragma once

#include <string>

// True when the last four characters of `path` (characters of the current locale's
// multibyte encoding, upper-cased) are one of ".JPG", ".GIF", ".BMP", ".TIF", ".PNG",
// ".MNG", ".TGA", ".PCX", ".J2K", ".JBG". False for a path of fewer than four characters.
bool IsPictureFile(const char* path);

// Today's picture files that the "More Formats" setting adds: true when the name (after its
// last '/') ends with one of .jpeg .jpe .jfif .tiff .webp .avif .heic .heif .jxl .jp2 .svg in
// any letter case (ASCII letters only).
bool IsMoreFormatsPictureFile(const char* path);
// That extension in lower case with its dot (".webp"), empty when there is none.
std::string MoreFormatsExtension(const char* path);
