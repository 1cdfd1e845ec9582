#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "engine/picture_file.h"

namespace {

struct NameCase {
  const char* path;
  bool picture;
};

TEST(IsPictureFile, LooksAtExactlyTheLastFourCharactersInAnyCase) {
  const NameCase cases[] = {
      {"/p/b.jpg", true},   {"/p/A.GIF", true},   {"/p/x.BmP", true},   {"/p/s.tif", true},
      {"/p/d.Png", true},   {"/p/m.mng", true},   {"/p/t.TGA", true},   {"/p/c.pcx", true},
      {"/p/j.j2k", true},   {"/p/b.JBG", true},   {".bmp", true},       {"/p/c.txt", false},
      {"/p/x.jpeg", false}, {"/p/y.tiff", false}, {"/p/z.jp2", false},  {"/p/abc", false},
      {"jpg", false},       {"", false},          {"/p/x.jpg ", false}, {"/p/x.jpg/", false},
  };
  for (const NameCase& c : cases) EXPECT_EQ(IsPictureFile(c.path), c.picture) << c.path;
}

// The four characters are characters of the locale's encoding, upper-cased as characters:
// a dotless i upper-cases to I, and a two-byte letter is one character.
TEST(IsPictureFile, CountsAndUpperCasesMultibyteCharacters) {
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  EXPECT_TRUE(IsPictureFile("/p/x.t\xC4\xB1" "f"));      // x.tıf
  EXPECT_TRUE(IsPictureFile("/p/\xC3\xA9t\xC3\xA9.gif"));  // été.gif
  EXPECT_FALSE(IsPictureFile("\xC3\xA9.pn"));              // é.pn: four bytes, three characters
  EXPECT_FALSE(IsPictureFile("/p/x.jp\xC3\xA9"));          // x.jpé
  std::setlocale(LC_CTYPE, previous.c_str());
}

}  // namespace
