#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/crt/name_order.h"

namespace {

using platform::files::NameComesBefore;

struct NamePair {
  const char* first;
  const char* second;
};

// Each pair in the order a listing gives it, worked out from the upper-case forms.
TEST(NameOrderTest, NamesCompareByTheirUpperCaseThenByTheirBytes) {
  const std::vector<NamePair> ordered = {
      {"altai.jpg", "Flow.jpg"},         // A < F whatever the case
      {"Flow.jpg", "iceCold.png"},       // F < I
      {"IceCold.png", "kay.jpg"},        // I < K
      {"B.jpg", "b.JPG"},                // equal but for case: 'B' < 'b'
      {"a10.gif", "a9.gif"},             // digit by digit, no number sense
      {"abc", "ABCD"},                   // a name before its longer forms
      {"Zeta", "_x"},                    // '_' comes after the letters, as upper case puts it
      {"x again.jpg", "x.jpg"},          // ' ' before '.'
      {"zebra", "\xc3\x85ngstr\xc3\xb6m"},  // a character beyond ASCII after them all
      {"\xc3\x85ngstr\xc3\xb6m", "\xff"},   // a byte that starts no character after everything
      {"a\xc3\x85", "a\xc3"},             // a cut-off character is a stray byte, after them all
  };
  for (const NamePair& pair : ordered) {
    EXPECT_TRUE(NameComesBefore(pair.first, pair.second)) << pair.first << " / " << pair.second;
    EXPECT_FALSE(NameComesBefore(pair.second, pair.first)) << pair.first << " / " << pair.second;
  }
  EXPECT_FALSE(NameComesBefore("same", "same"));
}

}  // namespace
