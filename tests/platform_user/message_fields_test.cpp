// Named fields in one word: any text travels unchanged, and a malformed word is refused.
#include "platform/user/message_fields.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::user;

// Packs name and text pairs into one printable word and unpacks them unchanged, then checks that
// malformed words are refused.
TEST(MessageFields, AnyTextTravelsInOneWord) {
  const MessageFields fields = {
      {"picture", "/home/me/My Pictures/sea view.jpg"},
      {"odd", "100% a&b=c+d\ttab\nline\r\x01\x7f"},
      {"latin-1", "caf\xe9"},
      {"empty", ""},
      {"name with spaces", "x"},
  };
  const std::string word = EncodeFields(fields);
  for (char c : word) {
    EXPECT_TRUE(c > ' ' && c < 0x7F) << "one printable word: " << word;
  }
  // The 35 characters end just after the percent sign that opens the second escaped space.
  EXPECT_EQ(word.substr(0, 35), "picture=/home/me/My%20Pictures/sea%");
  EXPECT_EQ(DecodeFields(word), fields);
  EXPECT_EQ(FieldValue(fields, "odd"), fields[1].second);
  EXPECT_FALSE(FieldValue(fields, "missing"));
  EXPECT_EQ(DecodeFields(""), MessageFields{});
}

TEST(MessageFields, MalformedWordsAreRefused) {
  // Each word lacks an equals sign in some field or has a percent sign without two hex digits
  // after it.
  for (const char* word : {"novalue", "a=1&b", "a=%4", "a=%zz", "a=%", "%g1=2"}) {
    EXPECT_FALSE(DecodeFields(word)) << word;
  }
}

}  // namespace
