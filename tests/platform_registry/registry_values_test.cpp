// Keys, values, access rights and handles through the registry calls.
#include <cstring>

#include "platform/registry/hive_text.h"
#include "tests/platform_registry/registry_test_support.h"

using namespace registry_test;

namespace {

using ValuesTest = RegistryTest;

TEST_F(ValuesTest, QueryFollowsTheBufferSizeRules) {
  HKEY key = CreateKey(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora");
  ASSERT_EQ(SetString(key, "Path of Wallpaper", "/pics"), ERROR_SUCCESS);

  DWORD type = 0;
  // Without a buffer the call only reports type and size, so a size of 0 on entry is no error.
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueEx(key, "Path of Wallpaper", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 6u) << "the size includes the terminating NUL";

  char buffer[8];
  // The filler makes a byte written past the data visible.
  std::memset(buffer, 'x', sizeof buffer);
  size = 6;
  EXPECT_EQ(RegQueryValueEx(key, "Path of Wallpaper", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  // Seven bytes are compared: the six of the value and the first filler byte behind them.
  EXPECT_EQ(std::memcmp(buffer, "/pics\0x", 7), 0) << "exact fit, nothing written past the data";

  // One byte too few, and no room at all. With a buffer given, size 0 is a short buffer and not a
  // size query.
  for (DWORD room : {5u, 0u}) {
    size = room;
    type = 0;
    EXPECT_EQ(RegQueryValueEx(key, "Path of Wallpaper", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u) << "the size needed";
    EXPECT_EQ(type, REG_SZ);
  }

  // With neither buffer nor size, the call just tells whether the value exists. A buffer without a
  // size is refused, as its room would be unknown.
  EXPECT_EQ(RegQueryValueEx(key, "Path of Wallpaper", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueEx(key, "Path of Wallpaper", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), nullptr),
            ERROR_INVALID_PARAMETER);
  size = sizeof buffer;
  EXPECT_EQ(RegQueryValueEx(key, "Missing", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
            ERROR_FILE_NOT_FOUND);

  // Types are not checked: a DWORD buffer reads a short string's bytes as they are.
  DWORD number = 0;
  size = sizeof number;
  ASSERT_EQ(SetString(key, "Fit", "ab"), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueEx(key, "Fit", nullptr, &type, reinterpret_cast<BYTE*>(&number), &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 3u);
  // The stored bytes 61 62 00 read as 0x006261 with the lowest byte first. The mask leaves out the
  // fourth byte, which the three-byte value does not cover.
  EXPECT_EQ(number & 0xFFFFFF, 0x006261u);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(ValuesTest, EveryKindOfValueSurvivesTheFile) {
  struct Case {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
  };
  // Adds the terminator explicitly, so the cases that bypass this helper can store strings without
  // one or with a NUL inside.
  auto text = [](const std::string& s) {
    std::vector<BYTE> data(s.begin(), s.end());
    data.push_back(0);
    return data;
  };
  // Long enough to be spread over several lines in the file. The bytes wrap at 256: index 36 gives
  // 252 and index 37 gives 3.
  std::vector<BYTE> list(160);
  for (std::size_t i = 0; i < list.size(); ++i) list[i] = static_cast<BYTE>(i * 7);
  // The cases include strings that a quoted form cannot express exactly, such as one without data,
  // and names that need escaping themselves. Type and bytes must come back unchanged for each.
  const std::vector<Case> cases = {
      {"Quotes", REG_SZ, text("say \"hi\" to C:\\dir\\ and \\\\server")},
      {"Lines", REG_SZ, text("one\ntwo\r\nthree\tfour")},
      {"Empty", REG_SZ, text("")},
      {"No data", REG_SZ, {}},
      {"Unterminated", REG_SZ, {'a', 'b'}},
      {"Inner NUL", REG_SZ, {'a', 0, 'b', 0}},
      {"Accents", REG_SZ, text("Bilder \xC3\xBC\xC3\xA9")},
      {"Interval", REG_DWORD, {0x0a, 0, 0, 0}},
      {"All ones", REG_DWORD, {0xff, 0xff, 0xff, 0xff}},
      {"TransitionTypes", REG_BINARY, list},
      {"No bytes", REG_BINARY, {}},
      {"weird \"name\"\\ with\nline", REG_BINARY, {0}},
      {"", REG_SZ, text("the default value")},
  };
  HKEY key = CreateKey(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora");
  for (const Case& c : cases) {
    ASSERT_EQ(RegSetValueEx(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
              ERROR_SUCCESS)
        << c.name;
  }
  // Parsing the file directly shows what was really saved, independent of the registry calls,
  // which are checked in the same loop further down.
  auto parsed = platform::registry::ParseHive(ReadText(UserHivePath()), "HKEY_CURRENT_USER");
  ASSERT_TRUE(parsed.hive) << parsed.error;
  for (const Case& c : cases) {
    const platform::registry::RegistryValue* stored = parsed.hive->FindValue("Software\\Corvane\\Vellora", c.name);
    // Has to be an ASSERT, because the pointer is used on the next lines.
    ASSERT_NE(stored, nullptr) << c.name;
    EXPECT_EQ(stored->type, c.type) << c.name;
    EXPECT_EQ(stored->data, c.data) << c.name;
    DWORD type = 0;
    LONG status = 0;
    EXPECT_EQ(QueryBytes(key, c.name, &status, &type), c.data) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
  }
  std::string file = ReadText(UserHivePath());
  // In the file each backslash is doubled and each quote has a backslash before it, so \\server
  // appears with four backslashes. The literal here doubles them once more for C++.
  EXPECT_NE(file.find("\"Quotes\"=\"say \\\"hi\\\" to C:\\\\dir\\\\ and \\\\\\\\server\"\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\"Interval\"=dword:0000000a\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\"TransitionTypes\"=hex:00,07,0e,"), std::string::npos) << file;
  RegCloseKey(key);
}

TEST_F(ValuesTest, KeysAreFoundInAnyLetterCase) {
  // Starts as a non-null value, so the check below proves that a failed open sets the handle to
  // null.
  HKEY missing = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora", 0, KEY_READ, &missing),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing, nullptr);

  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora", 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  ASSERT_EQ(SetDword(key, "Interval", 5), ERROR_SUCCESS);

  HKEY again = nullptr;
  // Other letter case and a trailing backslash still lead to the existing key, so no second key is
  // created.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "software\\CORVANE\\vellora\\", 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_READ, nullptr, &again, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  EXPECT_EQ(QueryBytes(again, "INTERVAL"), (std::vector<BYTE>{5, 0, 0, 0}));

  HKEY parent = nullptr;
  HKEY child = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Corvane", 0, KEY_READ, &parent), ERROR_SUCCESS);
  // A path is relative to the handle it is opened from, and a key obtained by an open can serve as
  // parent just like a root.
  ASSERT_EQ(RegOpenKeyEx(parent, "VELLORA", 0, KEY_READ, &child), ERROR_SUCCESS);
  EXPECT_EQ(QueryBytes(child, "interval"), (std::vector<BYTE>{5, 0, 0, 0}));

  // The value changes from 5 to 6, but the entry must not be renamed or duplicated.
  ASSERT_EQ(SetDword(key, "INTERVAL", 6), ERROR_SUCCESS);
  EXPECT_NE(ReadText(UserHivePath()).find("[HKEY_CURRENT_USER\\SOFTWARE\\Corvane\\Vellora]\n\"Interval\"=dword:00000006"),
            std::string::npos)
      << "names keep the letter case they were created with";

  HKEY bad = nullptr;
  // A leading backslash, an empty component and a control character. Opening and creating must
  // refuse them alike, so that no such name reaches the file.
  for (const char* path : {"\\SOFTWARE", "SOFTWARE\\\\Corvane", "SOFTWARE\\Cor\nvane"}) {
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &bad), ERROR_BAD_PATHNAME) << path;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_READ, nullptr, &bad, nullptr),
              ERROR_BAD_PATHNAME)
        << path;
  }
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane", 0, KEY_READ, &bad), ERROR_FILE_NOT_FOUND)
      << "the machine hive is separate";
  for (HKEY open : {key, again, parent, child}) EXPECT_EQ(RegCloseKey(open), ERROR_SUCCESS);
}

TEST_F(ValuesTest, MachineHiveHasItsOwnFile) {
  // The requested rights apply to the returned handle. They do not include KEY_CREATE_SUB_KEY, yet
  // the key is created, because that right concerns the parent.
  HKEY key = CreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunServices",
                       KEY_QUERY_VALUE | KEY_SET_VALUE);
  ASSERT_EQ(SetString(key, "Vellora", "/usr/bin/vellora"), ERROR_SUCCESS);
  EXPECT_EQ(QueryString(key, "Vellora"), "/usr/bin/vellora");
  EXPECT_NE(ReadText(MachineHivePath()).find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
                                             "RunServices]\n\"Vellora\"=\"/usr/bin/vellora\""),
            std::string::npos);
  // Writing to one hive must not create the other one's file.
  EXPECT_FALSE(std::filesystem::exists(UserHivePath()));
  RegCloseKey(key);
}

TEST_F(ValuesTest, HandlesAllowOnlyWhatTheyWereOpenedFor) {
  RegCloseKey(CreateKey(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora"));
  HKEY reader = nullptr;
  HKEY writer = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora", 0, KEY_QUERY_VALUE, &reader),
            ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora", 0, KEY_SET_VALUE, &writer),
            ERROR_SUCCESS);
  // Fit does not exist yet, so the refused delete also shows that rights are checked before the
  // value is looked up; otherwise the answer would be ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(SetDword(reader, "Fit", 0), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValue(reader, "Fit"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SetDword(writer, "Fit", 0), ERROR_SUCCESS);
  // The reader was opened before the value existed and still finds it.
  EXPECT_EQ(QueryBytes(reader, "Fit"), (std::vector<BYTE>{0, 0, 0, 0}));
  LONG status = 0;
  QueryBytes(writer, "Fit", &status);
  // The right to write does not bring the right to read.
  EXPECT_EQ(status, ERROR_ACCESS_DENIED);

  HKEY sub = nullptr;
  EXPECT_EQ(RegCreateKeyEx(reader, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
            ERROR_ACCESS_DENIED)
      << "creating a key needs KEY_CREATE_SUB_KEY on its parent";
  // The refused call must not have left the key behind.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora\\New", 0, KEY_READ, &sub),
            ERROR_FILE_NOT_FOUND);
  // An empty path means the handle's own key, so nothing has to be created here.
  EXPECT_EQ(RegCreateKeyEx(reader, "", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_SUCCESS)
      << "an existing key opens without that right";
  EXPECT_EQ(RegCloseKey(sub), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(reader), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(writer), ERROR_SUCCESS);
}

TEST_F(ValuesTest, DeletedValuesAreGone) {
  HKEY key = CreateKey(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora");
  ASSERT_EQ(SetDword(key, "PID", 3), ERROR_SUCCESS);
  // Deleting ignores letter case as well.
  EXPECT_EQ(RegDeleteValue(key, "pid"), ERROR_SUCCESS);
  LONG status = 0;
  QueryBytes(key, "PID", &status);
  EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);
  // A second delete reports the missing value instead of succeeding silently.
  EXPECT_EQ(RegDeleteValue(key, "PID"), ERROR_FILE_NOT_FOUND);
  // The value must be gone from the file too, not just from what the query answers.
  EXPECT_EQ(ReadText(UserHivePath()).find("PID"), std::string::npos);
  RegCloseKey(key);
}

TEST_F(ValuesTest, ClosedAndUnknownHandlesAreRefused) {
  HKEY key = CreateKey(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora");
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  HKEY made_up = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x1234));
  // A handle already closed, one that was never handed out, and null.
  for (HKEY bad : {key, made_up, static_cast<HKEY>(nullptr)}) {
    HKEY sub = nullptr;
    // The other arguments are valid, so the handle is the only reason left for a refusal. The
    // empty path in the open call is valid as well.
    DWORD size = 4;
    BYTE data[4] = {};
    EXPECT_EQ(RegCloseKey(bad), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueEx(bad, "Fit", nullptr, nullptr, data, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueEx(bad, "Fit", 0, REG_DWORD, data, 4), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteValue(bad, "Fit"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyEx(bad, "", 0, KEY_READ, &sub), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCreateKeyEx(bad, "x", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_INVALID_HANDLE);
  }
  // Closing a predefined key succeeds without effect, so callers may close whatever key they were
  // given.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS) << "the predefined keys never close";
}

}  // namespace
