// The per-user Run key and the autostart entries behind it.
#include "tests/platform_registry/registry_test_support.h"

using namespace registry_test;

namespace {

constexpr const char* kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// Each test works through run_, one handle opened with query and set rights; deleting a value
// needs KEY_SET_VALUE too. Keys other than Run are opened by the tests themselves.
class RunKeyTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    // Opened, not created: the test fails here if the key is missing, and a fatal failure in SetUp
    // keeps the test body from running with a null handle.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &run_), ERROR_SUCCESS)
        << "the Run key exists without being created";
  }
  void TearDown() override { RegCloseKey(run_); }

  // The value name goes into the file name unchanged, letter case included, so on a case-sensitive
  // file system "Tool" and "tool" give two different paths.
  static std::string EntryPath(const std::string& name) { return AutostartDir() + "/" + name + ".desktop"; }

  HKEY run_ = nullptr;
};

TEST_F(RunKeyTest, ProgramWithSpacesMakesAnAutostartEntryAndReadsBack) {
  const std::string program = "/opt/My Apps/vellora";
  ASSERT_EQ(SetString(run_, "Vellora", program), ERROR_SUCCESS);
  // The whole file is compared, so an extra, missing or reordered line fails. The path stands in
  // double quotes because its space would otherwise split it into two arguments.
  EXPECT_EQ(ReadText(EntryPath("Vellora")),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Vellora\n"
            "Exec=\"/opt/My Apps/vellora\"\n");

  DWORD type = 0;
  DWORD size = 0;
  // A null data pointer asks for type and size alone. The size counts the terminating zero: 20
  // characters of path give 21.
  ASSERT_EQ(RegQueryValueEx(run_, "Vellora", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, program.size() + 1);
  EXPECT_EQ(QueryString(run_, "vellora"), program) << "value names match in any letter case";
  EXPECT_FALSE(std::filesystem::exists(UserHivePath())) << "Run values live only in the autostart folder";

  ASSERT_EQ(RegDeleteValue(run_, "Vellora"), ERROR_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(EntryPath("Vellora")));
  LONG status = 0;
  QueryString(run_, "Vellora", &status);
  EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);
  // The first delete removed the file, so a second one has nothing to find.
  EXPECT_EQ(RegDeleteValue(run_, "Vellora"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RunKeyTest, ProgramPathIsOneArgumentWithoutFieldCodes) {
  struct Case {
    std::string program;
    std::string execLine;
  };
  // Two layers of escaping are expected. Inside the quotes a dollar sign, double quote, backtick
  // or backslash gets a backslash, and then each backslash is doubled for the entry file: $ ends
  // up behind two backslashes, and one backslash becomes four. The C++ literals double them once
  // more. A percent sign is doubled so that %f is not taken for a field code. The literal with
  // \xBC is split because the following "be" would be read as more hex digits.
  const Case cases[] = {
      {"/home/me/bin/a$b \"c\" `d`", "Exec=\"/home/me/bin/a\\\\$b \\\\\"c\\\\\" \\\\`d\\\\`\""},
      {"/opt/100% sure/v %f", "Exec=\"/opt/100%% sure/v %%f\""},
      {"/opt/back\\slash; rm -rf ~ &", "Exec=\"/opt/back\\\\\\\\slash; rm -rf ~ &\""},
      {" /leading/space", "Exec=\" /leading/space\""},
      {"/opt/\xC3\xBC" "ber/v'x'", "Exec=\"/opt/\xC3\xBC" "ber/v'x'\""},
  };
  for (const Case& c : cases) {
    // The same value name is used in each round, so from the second case on this also overwrites
    // an existing entry.
    ASSERT_EQ(SetString(run_, "Vellora", c.program), ERROR_SUCCESS) << c.program;
    std::string entry = ReadText(EntryPath("Vellora"));
    // The newlines on both sides demand a complete line; a right beginning with something appended
    // would not match.
    EXPECT_NE(entry.find("\n" + c.execLine + "\n"), std::string::npos) << entry;
    EXPECT_EQ(QueryString(run_, "Vellora"), c.program);
  }
}

TEST_F(RunKeyTest, UnsafeNamesAndDataAreRefused) {
  // The name becomes part of a file name, so a slash could lead out of the autostart folder, as
  // "../escape" would.
  for (const char* name : {"../escape", "a/b", "", ".", ".."}) {
    EXPECT_EQ(SetString(run_, name, "/usr/bin/vellora"), ERROR_INVALID_PARAMETER) << name;
  }
  EXPECT_EQ(SetString(run_, "Vellora", ""), ERROR_INVALID_PARAMETER);
  // Written out as it is, the newline would end the Exec line and start a second one with another
  // program.
  EXPECT_EQ(SetString(run_, "Vellora", "/usr/bin/vellora\nExec=/bin/evil"), ERROR_INVALID_PARAMETER);
  DWORD number = 1;
  // Size and data fit a REG_DWORD, so the type alone is the reason for the refusal.
  EXPECT_EQ(RegSetValueEx(run_, "Vellora", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4),
            ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(FilesIn(AutostartDir()).empty());
  EXPECT_FALSE(std::filesystem::exists(ConfigHome() + "/escape.desktop"));
}

TEST_F(RunKeyTest, EntriesWrittenByOthersAreRead) {
  // Tool has a leading comment, spaces around the equals sign and a second group with its own
  // Exec; the value must come from the [Desktop Entry] group.
  WriteText(AutostartDir() + "/Tool.desktop",
            "# someone else's entry\n[Desktop Entry]\nName=Tool\nType=Application\nExec = /usr/bin/tool --tray %U\n"
            "[Desktop Action Other]\nExec=/usr/bin/other\n");
  WriteText(AutostartDir() + "/Quoted.desktop", "[Desktop Entry]\nType=Application\nExec=\"/opt/x y/z\"\n");
  WriteText(AutostartDir() + "/Off.desktop", "[Desktop Entry]\nType=Application\nExec=/usr/bin/off\nHidden=true\n");
  WriteText(AutostartDir() + "/Link.desktop", "[Desktop Entry]\nType=Link\nURL=https://example.org/\n");
  // An unquoted command line comes back whole, with its arguments and field code, while a path
  // that is entirely quoted loses its quotes.
  EXPECT_EQ(QueryString(run_, "Tool"), "/usr/bin/tool --tray %U");
  EXPECT_EQ(QueryString(run_, "QUOTED"), "/opt/x y/z");
  // A hidden entry, an entry that is no application and a missing file all look like an absent
  // value, to queries and to deletes.
  for (const char* absent : {"Off", "Link", "Nothing"}) {
    LONG status = 0;
    QueryString(run_, absent, &status);
    EXPECT_EQ(status, ERROR_FILE_NOT_FOUND) << absent;
    EXPECT_EQ(RegDeleteValue(run_, absent), ERROR_FILE_NOT_FOUND) << absent;
  }
  EXPECT_TRUE(std::filesystem::exists(AutostartDir() + "/Off.desktop")) << "a hidden entry is left alone";

  // Writing under another letter case must reuse Tool.desktop; a second file would leave two
  // entries for one value.
  ASSERT_EQ(SetString(run_, "tool", "/usr/local/bin/tool"), ERROR_SUCCESS);
  EXPECT_EQ(QueryString(run_, "Tool"), "/usr/local/bin/tool");
  EXPECT_FALSE(std::filesystem::exists(AutostartDir() + "/tool.desktop")) << "the existing entry was replaced";
}

TEST_F(RunKeyTest, KeysAboveAndBelowRunAreOrdinaryKeys) {
  HKEY above = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\microsoft\\windows", 0, KEY_READ, &above), ERROR_SUCCESS);
  HKEY runAgain = nullptr;
  DWORD disposition = 0;
  // The path is relative to the key opened above and differs in case from kRunKey, yet it must
  // lead to the existing key, which the disposition confirms.
  EXPECT_EQ(RegCreateKeyEx(above, "CurrentVersion\\RUN", 0, nullptr, 0, KEY_READ, nullptr, &runAgain, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  HKEY below = CreateKey(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\Sub");
  ASSERT_EQ(SetString(below, "Vellora", "/x"), ERROR_SUCCESS);
  EXPECT_TRUE(FilesIn(AutostartDir()).empty()) << "only the Run key's own values are autostart entries";
  EXPECT_EQ(QueryString(below, "Vellora"), "/x");
  HKEY machineRun = nullptr;
  // The ready-made Run key belongs to the user's root only; this open fails, so machineRun is not
  // among the handles closed below.
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_READ, &machineRun), ERROR_FILE_NOT_FOUND);
  for (HKEY key : {above, runAgain, below}) RegCloseKey(key);
}

}  // namespace
