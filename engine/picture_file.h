// Which files of the picture folder count as pictures.
#pragma once

// True when the last four characters of `path` (characters of the current locale's
// multibyte encoding, upper-cased) are one of ".JPG", ".GIF", ".BMP", ".TIF", ".PNG",
// ".MNG", ".TGA", ".PCX", ".J2K", ".JBG". False for a path of fewer than four characters.
bool IsPictureFile(const char* path);
