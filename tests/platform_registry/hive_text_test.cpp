/*
 * Checks the conversion between registry text that starts with a REGEDIT4 line and an in-memory
 * Hive, in both directions. ParseHive takes the text and the name of the root key and yields
 * either a hive or a line number with a message; FormatHive takes a hive and the same root name
 * and yields text. The tests pass strings and objects directly, so no settings file is involved.
 * The last test joins both directions: it compares the written text byte for byte, then parses it
 * and expects an equal hive.
 */
#include <gtest/gtest.h>

#include "platform/registry/hive_text.h"

using platform::registry::FormatHive;
using platform::registry::Hive;
using platform::registry::ParseHive;
using platform::registry::RegistryValue;

namespace {

// The root name is an argument of both functions, not part of a Hive's own paths. A section has to
// start with it in whatever letter case, and the hive then holds only what follows, so the root
// itself has the empty path.
constexpr const char* kUser = "HKEY_CURRENT_USER";

RegistryValue Bytes(DWORD type, std::vector<BYTE> data) { return RegistryValue{type, std::move(data)}; }
// Registry strings are stored with their terminating NUL, so "y" becomes the two bytes 79 00.
// Comparing without that NUL would fail against what the parser stores.
RegistryValue Text(const std::string& text) {
  std::vector<BYTE> data(text.begin(), text.end());
  data.push_back(0);
  return RegistryValue{REG_SZ, data};
}

TEST(HiveText, ReadsWhatAPersonWrites) {
  // The sample mixes a byte order mark, both line endings, spaces around the equals sign, upper
  // and lower case keywords and continued hex lines. Corvane appears in two sections with
  // different letter case, so that merging is covered too.
  std::string text =
      "\xEF\xBB\xBFREGEDIT4\r\n"
      "\r\n"
      "; settings of the show\r\n"
      "[hkey_current_user\\Software\\Corvane]\r\n"
      "  \"Path\" = \"C:\\\\Pictures \\\"best\\\"\\nnext\"  \r\n"
      "\"Interval\"=DWORD:A\n"
      "\"List\"=hex:01,02,\\\n"
      "    ff,Fe\n"
      "\"Long name\"=hex:\\\n"
      "  10\n"
      "@=\"default\"\n"
      "\"Multi\"=hex(7):61,00,00\n"
      "\"Tab\"=\"a\tb\"\n"
      "[HKEY_CURRENT_USER]\n"
      "\"Top\"=dword:00000001\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\corvane]\n"
      "\"Interval\"=dword:0000000b\n";
  auto parsed = ParseHive(text, kUser);
  ASSERT_TRUE(parsed.hive) << "line " << parsed.errorLine << ": " << parsed.error;
  const Hive& hive = *parsed.hive;
  // No section names this key alone; it exists because a key below it does.
  EXPECT_TRUE(hive.HasKey("SOFTWARE"));
  EXPECT_EQ(*hive.FindValue("Software\\Corvane", "path"), Text("C:\\Pictures \"best\"\nnext"));
  // A dword is kept as four bytes, lowest first: 0000000b becomes 0b 00 00 00.
  EXPECT_EQ(*hive.FindValue("Software\\Corvane", "Interval"), Bytes(REG_DWORD, {0x0b, 0, 0, 0}))
      << "a repeated section merges and its later value wins";
  // A comma and a backslash at the line's end continue the value on the next line, whose leading
  // spaces are skipped.
  EXPECT_EQ(*hive.FindValue("Software\\Corvane", "List"), Bytes(REG_BINARY, {1, 2, 0xff, 0xfe}));
  EXPECT_EQ(*hive.FindValue("Software\\Corvane", "Long name"), Bytes(REG_BINARY, {0x10}));
  // The @ entry is the key's default value and is stored under the empty name.
  EXPECT_EQ(*hive.FindValue("Software\\Corvane", ""), Text("default"));
  // The number in parentheses is the value type, and the bytes are kept as written.
  EXPECT_EQ(*hive.FindValue("Software\\Corvane", "Multi"), Bytes(7, {0x61, 0, 0}));
  EXPECT_EQ(*hive.FindValue("Software\\Corvane", "Tab"), Text("a\tb"));
  EXPECT_EQ(*hive.FindValue("", "Top"), Bytes(REG_DWORD, {1, 0, 0, 0}));
}

TEST(Hive, KeysAboveACreatedKeyExist) {
  Hive hive;
  EXPECT_TRUE(hive.AddKey("Software\\Corvane\\Vellora"));
  hive.AddKey("Software\\Corvane B");
  for (const char* path : {"", "SOFTWARE", "software\\corvane", "Software\\Corvane\\VELLORA", "Software\\Corvane B"}) {
    EXPECT_TRUE(hive.HasKey(path)) << path;
  }
  // Near misses: a lookup must match whole path components, so "Soft" may not match "Software",
  // and "Corvane A" may not be taken for its neighbour "Corvane B".
  for (const char* path : {"Soft", "Software\\Corv", "Software\\Corvane\\Vellora\\X", "Software\\Corvane A"}) {
    EXPECT_FALSE(hive.HasKey(path)) << path;
  }
  EXPECT_FALSE(hive.AddKey("software\\CORVANE")) << "it existed already";
  // Software and Software\Corvane exist only through the keys below them and are not listed. A
  // fourth entry here would mean that the refused AddKey above had stored something.
  EXPECT_EQ(hive.Keys().size(), 3u) << "the root and the two keys created";
}

TEST(HiveText, EmptyFileIsEmptyHive) {
  // Text of zero length is accepted, while a single blank line is rejected in the next test
  // because the header line is then wrong.
  auto parsed = ParseHive("", kUser);
  ASSERT_TRUE(parsed.hive);
  EXPECT_EQ(*parsed.hive, Hive());
}

TEST(HiveText, RejectsEveryMalformedLine) {
  struct Case {
    const char* text;
    // The expected error line, counted from 1.
    std::size_t line;
  };
  const std::string head = "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n";
  const Case cases[] = {
      {"REGEDIT5\n", 1},
      {"\n", 1},
      {"REGEDIT4\n\"a\"=\"b\"\n", 2},                          // value before any section
      {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n", 2},               // another hive's root
      {"REGEDIT4\n[HKEY_CURRENT_USERX]\n", 2},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A\n", 2},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A\\\\B]\n", 2},           // empty key name
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A\\]\n", 2},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A\x01]\n", 2},
      {"REGEDIT4\n[-HKEY_CURRENT_USER\\A]\n", 2},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=-\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\na=\"b\"\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"\"b\"\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a=\"b\"\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"b\n", 3},      // unterminated
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"b\\q\"\n", 3},  // unknown escape
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"b\\\"\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"b\rc\"\n", 3},  // raw control character
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"b\" x\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=dword:\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=dword:123456789\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=dword:12g\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex:1\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex:01,\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex:01 02\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex:012\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex:01\\\n02\n", 3},  // continuation without a comma
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex:01,\\\n", 3},      // the text ends inside the value
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex:01,\\\n\n", 4},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex(zz):01\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex(123456789):01\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=str:b\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=\n", 3},
  };
  for (const Case& c : cases) {
    auto parsed = ParseHive(c.text, kUser);
    EXPECT_FALSE(parsed.hive) << c.text;
    EXPECT_EQ(parsed.errorLine, c.line) << c.text;
    EXPECT_FALSE(parsed.error.empty()) << c.text;
  }
}

TEST(HiveText, WritesReadableTextThatReadsBackEqual) {
  Hive hive;
  hive.AddKey("Software\\Empty");
  // The key was not added beforehand; SetValue creates it.
  hive.SetValue("Software\\Corvane", "Path of Wallpaper", Text("C:\\My \"best\"\r\npictures"));
  hive.SetValue("Software\\Corvane", "Interval", Bytes(REG_DWORD, {0x0a, 0, 0, 0}));
  hive.SetValue("Software\\Corvane", "", Text(""));
  hive.SetValue("Software\\Corvane", "Say \"x\"\n", Text("y"));
  hive.SetValue("Software\\Corvane", "Raw", Bytes(REG_SZ, {'a', 'b'}));  // no terminating NUL
  // The bell character has no short escape in this format, so the string is written as hex(1)
  // bytes.
  hive.SetValue("Software\\Corvane", "Bell", Text("\a"));
  // Two bytes cannot be written in the dword form without changing the length, so hex(4) keeps
  // both type and size.
  hive.SetValue("Software\\Corvane", "Short", Bytes(REG_DWORD, {1, 2}));
  hive.SetValue("Software\\Corvane", "Empty", Bytes(REG_BINARY, {}));
  std::vector<BYTE> list(30);
  // The products wrap at 256: index 28 gives 252 (fc) and index 29 gives 261, stored as 05. Thirty
  // bytes are also enough to force a continuation line.
  for (std::size_t i = 0; i < list.size(); ++i) list[i] = static_cast<BYTE>(i * 9);
  hive.SetValue("Software\\Corvane", "TransitionTypes", Bytes(REG_BINARY, list));

  std::string text = FormatHive(hive, kUser);
  // The output is sorted by key and then by value name, with the default value first, and not by
  // the order of the calls above: Empty was added first but is written last.
  EXPECT_EQ(text,
            "REGEDIT4\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Corvane]\n"
            "@=\"\"\n"
            "\"Bell\"=hex(1):07,00\n"
            "\"Empty\"=hex:\n"
            "\"Interval\"=dword:0000000a\n"
            "\"Path of Wallpaper\"=\"C:\\\\My \\\"best\\\"\\r\\npictures\"\n"
            "\"Raw\"=hex(1):61,62\n"
            "\"Say \\\"x\\\"\\n\"=\"y\"\n"
            "\"Short\"=hex(4):01,02\n"
            "\"TransitionTypes\"=hex:00,09,12,1b,24,2d,36,3f,48,51,5a,63,6c,75,7e,87,90,99,\\\n"
            "  a2,ab,b4,bd,c6,cf,d8,e1,ea,f3,fc,05\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Empty]\n");
  auto parsed = ParseHive(text, kUser);
  ASSERT_TRUE(parsed.hive) << "line " << parsed.errorLine << ": " << parsed.error;
  // Equality also covers the key without values, which survives as a bare section.
  EXPECT_EQ(*parsed.hive, hive);
}

}  // namespace
