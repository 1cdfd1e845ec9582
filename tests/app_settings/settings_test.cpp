/*
 * Exercises CSettings against the registry store: values are planted directly, then the settings
 * are loaded, saved or registered, and the resulting fields, named mutexes and stored bytes are
 * compared. The tests share one store, so the SettingsTest fixture clears the known values before
 * and after each of its tests. The checks of ProgramPathFromCommandLine and PublishFlag use no
 * stored values and do without the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "platform/kernel/kernel.h"
#include "tests/app_settings/stored_values.h"

namespace {

// The settings code runs inside the test process, so this is the path of the test executable; Run
// values must name it to count as a start at log-on.
std::string ProgramPath() {
  char path[260];
  ProgramFilePath(path);
  return path;
}

// Copies the list into a vector so that one comparison covers both its length, 40 words, and its
// contents.
std::vector<std::uint32_t> ListWords(const CSettings& settings) {
  std::vector<std::uint32_t> words;
  for (const auto& word : settings.transitionList) words.push_back(word);
  return words;
}

// Shifts put the lowest byte first whatever the byte order of the machine: 0x01020304 becomes 04
// 03 02 01.
std::vector<BYTE> LittleEndianWords(const std::vector<std::uint32_t>& words) {
  std::vector<BYTE> bytes;
  for (std::uint32_t word : words) {
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<BYTE>(word >> (8 * b)));
  }
  return bytes;
}

// Clearing beforehand removes what an earlier, perhaps aborted, run left behind; clearing
// afterwards keeps this test's values from the next one.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearStoredSettings(); }
  void TearDown() override { ClearStoredSettings(); }
};

// A configuration folder of its own for one test: no registry file, so no key at all.
class FreshConfigHome {
 public:
  // XDG_CONFIG_HOME must be set already, since a std::string cannot be built from a null pointer.
  // mkdtemp creates the folder and writes its final name over the X letters in place, and setenv
  // copies the result, so the local string may go.
  FreshConfigHome() : previous_(std::getenv("XDG_CONFIG_HOME")) {
    std::string pattern = previous_ + "-fresh-XXXXXX";
    ::setenv("XDG_CONFIG_HOME", ::mkdtemp(pattern.data()), 1);
  }
  ~FreshConfigHome() { ::setenv("XDG_CONFIG_HOME", previous_.c_str(), 1); }

 private:
  std::string previous_;
};

TEST_F(SettingsTest, NoKeyAtAllGivesTheDefaults) {
  // Declared before the settings, so it is destroyed after them and the private folder stays in
  // force for their whole life.
  FreshConfigHome fresh;
  CSettings settings;
  settings.LoadSettings();
  EXPECT_STREQ(settings.folder, "");
  EXPECT_EQ(settings.interval, 1);
  EXPECT_EQ(settings.intervalUnit, 1);
  EXPECT_EQ(settings.position, 1);
  EXPECT_EQ(settings.order, 1);
  EXPECT_EQ(settings.fit, 1);
  EXPECT_EQ(settings.options, 1u);
  EXPECT_FALSE(settings.autoMove);
  EXPECT_FALSE(settings.transitionsOn);
  EXPECT_FALSE(settings.alwaysActive);
  // False although the default options value has its lowest bit set: the flag follows the Run
  // value, which is missing here.
  EXPECT_FALSE(settings.runAtStartup);
  EXPECT_FALSE(settings.asked);
  EXPECT_FALSE(settings.disableMe);
  EXPECT_EQ(settings.transitionCount, 0);
  EXPECT_EQ(ListWords(settings), std::vector<std::uint32_t>(40, 0));
  // The defaults publish no name, so each slot must still be empty after the load.
  for (HANDLE slot : {settings.fitMutex, settings.autoMoveMutex, settings.transitionsMutex,
                      settings.alwaysActiveMutex, settings.lockMutex}) {
    EXPECT_EQ(slot, nullptr);
  }
}

TEST_F(SettingsTest, StoredValuesAreLoadedAndFlagsPublished) {
  ASSERT_TRUE(CSettings::WriteSettingString("Path of Wallpaper", "/home/pictures"));
  ASSERT_TRUE(CSettings::WriteSettingDword("Interval", 15));
  ASSERT_TRUE(CSettings::WriteSettingDword("Time", 0));
  ASSERT_TRUE(CSettings::WriteSettingDword("Position", 3));
  ASSERT_TRUE(CSettings::WriteSettingDword("Order", 0));
  ASSERT_TRUE(CSettings::WriteSettingDword("Fit", 0));
  ASSERT_TRUE(CSettings::WriteSettingDword("Options", 0xF0 | 8 | 4 | 2));  // other bits are ignored
  ASSERT_TRUE(CSettings::WriteSettingDword("CountOfTransitionTypes", 3));
  const std::vector<std::uint32_t> words = {5, 17, 36};
  std::vector<BYTE> list = LittleEndianWords(words);
  // 160 bytes are the full list, 40 words of 4 bytes; the 37 words after the three chosen ones are
  // zero.
  list.resize(160, 0);
  ASSERT_TRUE(StoreValue(HKEY_CURRENT_USER, kSettingsKey, "TransitionTypes", REG_BINARY, list.data(), list.size()));

  CSettings settings;
  settings.LoadSettings();
  EXPECT_STREQ(settings.folder, "/home/pictures");
  EXPECT_EQ(settings.interval, 15);
  EXPECT_EQ(settings.intervalUnit, 0);
  EXPECT_EQ(settings.position, 3);
  EXPECT_EQ(settings.order, 0);
  EXPECT_EQ(settings.fit, 0);
  // The stored number is kept whole: 0xF0 + 8 + 4 + 2 is 0xFE, although the upper bits switch no
  // flag checked here.
  EXPECT_EQ(settings.options, 0xFEu);
  EXPECT_TRUE(settings.autoMove);
  EXPECT_TRUE(settings.transitionsOn);
  EXPECT_TRUE(settings.alwaysActive);
  EXPECT_EQ(settings.transitionCount, 3);
  EXPECT_EQ(ListWords(settings)[2], 36u);
  // T1dd_FitA is published for the value 0 of "Fit", the reverse of the option bits, which publish
  // when set. The names are looked up while the settings object still lives, because it holds the
  // mutexes behind them.
  for (const char* name : {"T1dd_FitA", "T1dd_RainE", "T1dd_PictureE", "T1dd_AActive"}) {
    EXPECT_TRUE(NamedMutexExists(name)) << name;
  }
  EXPECT_EQ(settings.lockMutex, nullptr);
}

// "Options" is the only source of the transitions flag, and its start-at-log-on bit is
// ignored on load; "Fit" 1 publishes nothing.
TEST_F(SettingsTest, ClearOptionBitsClearTheirFlags) {
  ASSERT_TRUE(CSettings::WriteSettingDword("Options", 1));
  ASSERT_TRUE(CSettings::WriteSettingDword("Fit", 1));
  // A count above zero is stored on purpose: it must not switch transitions on by itself.
  ASSERT_TRUE(CSettings::WriteSettingDword("CountOfTransitionTypes", 2));
  CSettings settings;
  settings.LoadSettings();
  EXPECT_FALSE(settings.autoMove);
  EXPECT_FALSE(settings.transitionsOn);
  EXPECT_FALSE(settings.alwaysActive);
  EXPECT_FALSE(settings.runAtStartup);
  EXPECT_EQ(settings.fitMutex, nullptr);
  EXPECT_EQ(settings.transitionsMutex, nullptr);
}

// Data longer than its buffer counts as missing; shorter data is taken as it is.
TEST_F(SettingsTest, ValuesThatDoNotFitTheirBufferCountAsMissing) {
  // Eight bytes do not fit a four-byte number. If the load cut them instead of refusing them,
  // interval would become 7 and not its default 1.
  const std::vector<BYTE> eightBytes = {7, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(StoreValue(HKEY_CURRENT_USER, kSettingsKey, "Interval", REG_BINARY, eightBytes.data(), 8));
  // Two bytes do fit: 34 12 fill the low half of the number and the upper half is zero, giving
  // 0x1234. The stored type, REG_BINARY, does not matter to the load.
  const std::vector<BYTE> twoBytes = {0x34, 0x12};
  ASSERT_TRUE(StoreValue(HKEY_CURRENT_USER, kSettingsKey, "Position", REG_BINARY, twoBytes.data(), 2));
  ASSERT_TRUE(StoreValue(HKEY_CURRENT_USER, kSettingsKey, "Fit", REG_BINARY, eightBytes.data(), 8));
  // StoreText adds the terminator, so 261 bytes are stored, one more than the 260 bytes that the
  // folder value may have at most.
  ASSERT_TRUE(StoreText(HKEY_CURRENT_USER, kSettingsKey, "Path of Wallpaper", std::string(260, 'p')));
  // 41 words, one too many. The list is dropped as a whole, not cut to its first 40 words, so no
  // word of it may show up below.
  std::vector<BYTE> longList(164, 1);
  ASSERT_TRUE(StoreValue(HKEY_CURRENT_USER, kSettingsKey, "TransitionTypes", REG_BINARY, longList.data(), 164));

  CSettings settings;
  // The capture has to start before the load, which writes its message to standard error.
  testing::internal::CaptureStderr();
  settings.LoadSettings();
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("\"Path of Wallpaper\" is 261 bytes long, more than the 259"), std::string::npos)
      << "the folder is not dropped without a word: " << told;
  EXPECT_EQ(settings.interval, 1);
  EXPECT_EQ(settings.position, 0x1234);
  EXPECT_EQ(settings.fit, 1);
  EXPECT_EQ(settings.fitMutex, nullptr);
  EXPECT_STREQ(settings.folder, "");
  EXPECT_EQ(ListWords(settings), std::vector<std::uint32_t>(40, 0));
}

TEST_F(SettingsTest, ShortTransitionListFillsTheFirstWords) {
  // Only 8 of the 160 bytes are stored: words 0 and 1 are filled and the other 38 keep their
  // zeros.
  const std::vector<BYTE> bytes = LittleEndianWords({3, 0x01020304});
  ASSERT_TRUE(StoreValue(HKEY_CURRENT_USER, kSettingsKey, "TransitionTypes", REG_BINARY, bytes.data(), bytes.size()));
  CSettings settings;
  settings.LoadSettings();
  std::vector<std::uint32_t> expected(40, 0);
  expected[0] = 3;
  expected[1] = 0x01020304;
  EXPECT_EQ(ListWords(settings), expected);
}

// A folder value of 260 bytes without a terminator still leaves a terminated string.
TEST_F(SettingsTest, FolderWithoutTerminatorStaysInsideItsBuffer) {
  const std::string full(260, 'q');
  // Stored as raw bytes because StoreText would add the terminator this case must lack. The last
  // of the 260 bytes gives way to the terminator, which leaves 259 letters.
  ASSERT_TRUE(StoreValue(HKEY_CURRENT_USER, kSettingsKey, "Path of Wallpaper", REG_BINARY, full.data(), 260));
  CSettings settings;
  settings.LoadSettings();
  EXPECT_EQ(std::string(settings.folder), std::string(259, 'q'));
}

// Both answers count only as exactly 1, and the second only when the first holds. So asked 2 with
// disable 1 gives false for both, and asked 1 with disable 2 gives only the first.
TEST_F(SettingsTest, QuestionIsAnsweredOnlyWhenAskedIsExactlyOne) {
  const struct {
    std::optional<DWORD> askedValue;
    std::optional<DWORD> disableValue;
    bool asked;
    bool disableMe;
  } cases[] = {
      {std::nullopt, 1, false, false}, {1, std::nullopt, true, false}, {1, 1, true, true},
      {1, 0, true, false},             {2, 1, false, false},           {1, 2, true, false},
  };
  for (const auto& c : cases) {
    // The rows share the store. Without clearing, the "Disable Me" value 1 of the first row would
    // still be there in the second and turn its expected false into true.
    ClearStoredSettings();
    if (c.askedValue) {
      ASSERT_TRUE(StoreDword("Asked", *c.askedValue));
    }
    if (c.disableValue) {
      ASSERT_TRUE(StoreDword("Disable Me", *c.disableValue));
    }
    CSettings settings;
    settings.LoadSettings();
    // In a failure message 99 stands for a value that was not stored.
    EXPECT_EQ(settings.asked, c.asked) << c.askedValue.value_or(99) << "/" << c.disableValue.value_or(99);
    EXPECT_EQ(settings.disableMe, c.disableMe) << c.askedValue.value_or(99) << "/" << c.disableValue.value_or(99);
  }
}

// The stored text must be the whole path and nothing more: letter case is ignored, but surrounding
// quotes or an added argument make it another entry.
TEST_F(SettingsTest, RunValueNamesTheProgramInAnyLetterCase) {
  std::string upper = ProgramPath();
  // The parameter is unsigned char because toupper is undefined for negative values, which a plain
  // char can hold for letters outside ASCII.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  const struct {
    std::optional<std::string> runValue;
    bool runAtStartup;
  } cases[] = {
      {ProgramPath(), true},
      {upper, true},
      {"\"" + ProgramPath() + "\"", false},
      {ProgramPath() + " --quiet", false},
      {std::nullopt, false},
  };
  for (const auto& c : cases) {
    if (c.runValue) {
      ASSERT_TRUE(StoreText(HKEY_CURRENT_USER, kRunKey, "Vellora", *c.runValue));
    } else {
      // The store is not cleared between rows, so the row without a value has to remove the one
      // the previous row left.
      DeleteStored(HKEY_CURRENT_USER, kRunKey, "Vellora");
    }
    CSettings settings;
    settings.LoadSettings();
    EXPECT_EQ(settings.runAtStartup, c.runAtStartup) << c.runValue.value_or("(none)");
  }
}

TEST_F(SettingsTest, SavedTransitionListKeepsWordsAfterTheLastTicked) {
  CSettings settings;
  // Filling the list with 9 shows afterwards which words the save has overwritten.
  for (auto& word : settings.transitionList) word = 9;

  // Transition numbers start at 1 while the ticks are indexed from 0, so indexes 1, 3 and 35 are
  // saved as 2, 4 and 36, packed at the front of the list.
  const std::array<bool, 36> someTicked = [] {
    std::array<bool, 36> ticked{};
    ticked[1] = ticked[3] = ticked[35] = true;
    return ticked;
  }();
  ASSERT_TRUE(settings.SaveTransitionList(someTicked));
  std::vector<std::uint32_t> expected(40, 9);
  expected[0] = 2;
  expected[1] = 4;
  expected[2] = 36;
  EXPECT_EQ(ListWords(settings), expected);
  EXPECT_EQ(settings.transitionCount, 3);
  EXPECT_TRUE(settings.transitionsOn);
  EXPECT_EQ(ReadStored(HKEY_CURRENT_USER, kSettingsKey, "CountOfTransitionTypes")->data,
            LittleEndianWords({3}));
  std::optional<StoredValue> stored = ReadStored(HKEY_CURRENT_USER, kSettingsKey, "TransitionTypes");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->type, REG_BINARY);
  // All 40 words are written, the old nines after the third word included; the count tells how
  // many are in use.
  EXPECT_EQ(stored->data, LittleEndianWords(expected));

  // Nothing ticked: the count is 0, the old words stay, and transitions are off.
  ASSERT_TRUE(settings.SaveTransitionList(std::array<bool, 36>{}));
  EXPECT_EQ(settings.transitionCount, 0);
  EXPECT_FALSE(settings.transitionsOn);
  EXPECT_EQ(ReadStored(HKEY_CURRENT_USER, kSettingsKey, "CountOfTransitionTypes")->data,
            LittleEndianWords({0}));
  EXPECT_EQ(ReadStored(HKEY_CURRENT_USER, kSettingsKey, "TransitionTypes")->data, LittleEndianWords(expected));
}

TEST_F(SettingsTest, RunAtStartupWritesAndDeletesOnlyTheRunValue) {
  // A value from elsewhere that has to survive both switching on and switching off.
  ASSERT_TRUE(StoreText(HKEY_LOCAL_MACHINE, kRunServicesKey, "Vellora", "/somewhere/vellora"));
  CSettings settings;

  EXPECT_TRUE(settings.SetRunAtStartup(true));
  EXPECT_TRUE(settings.runAtStartup);
  std::optional<StoredValue> run = ReadStored(HKEY_CURRENT_USER, kRunKey, "Vellora");
  ASSERT_TRUE(run);
  EXPECT_EQ(run->type, REG_SZ);
  EXPECT_STREQ(reinterpret_cast<const char*>(run->data.data()), ProgramPath().c_str());
  // The terminating zero is stored as part of the text, hence one byte more than the path.
  EXPECT_EQ(run->data.size(), ProgramPath().size() + 1);
  const std::string entry = std::string(std::getenv("XDG_CONFIG_HOME")) + "/autostart/Vellora.desktop";
  EXPECT_TRUE(std::filesystem::exists(entry));  // the log-in start of the desktop

  EXPECT_TRUE(settings.SetRunAtStartup(false));
  EXPECT_FALSE(settings.runAtStartup);
  EXPECT_FALSE(ReadStored(HKEY_CURRENT_USER, kRunKey, "Vellora"));
  EXPECT_TRUE(ReadStored(HKEY_LOCAL_MACHINE, kRunServicesKey, "Vellora"));
}

// A quote at the end is cut together with a space after it, but a space before it stays. Without a
// closing quote nothing is cut at the end: plain trailing spaces and arguments remain in the
// result.
TEST(ProgramPathFromCommandLine, CutsTrailingQuotesAndALeadingOne) {
  const struct {
    const char* commandLine;
    const char* path;
  } cases[] = {
      {"\"/opt/my apps/vellora\" ", "/opt/my apps/vellora"},
      {"\"/opt/vellora\"", "/opt/vellora"},
      {"/usr/bin/vellora", "/usr/bin/vellora"},
      {"/usr/bin/vellora  ", "/usr/bin/vellora  "},
      {"/usr/bin/vellora \"", "/usr/bin/vellora "},
      {"/usr/bin/vellora -x", "/usr/bin/vellora -x"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgramPathFromCommandLine(c.commandLine), c.path) << c.commandLine;
}

TEST_F(SettingsTest, RunServiceValueIsRewrittenOnlyWhenItDiffers) {
  const std::string path = ProgramPathFromCommandLine(GetCommandLine());
  CSettings settings;
  // Writes the value although the start-at-log-on flag was never loaded; whether to call it is
  // left to the caller.
  settings.RegisterRunService();
  std::optional<StoredValue> written = ReadStored(HKEY_LOCAL_MACHINE, kRunServicesKey, "Vellora");
  ASSERT_TRUE(written);
  EXPECT_EQ(written->type, REG_SZ);
  EXPECT_STREQ(reinterpret_cast<const char*>(written->data.data()), path.c_str());

  // Equal bytes are left as they are (the type shows the value was not written again) ...
  ASSERT_TRUE(StoreValue(HKEY_LOCAL_MACHINE, kRunServicesKey, "Vellora", REG_BINARY, path.c_str(), path.size() + 1));
  settings.RegisterRunService();
  EXPECT_EQ(ReadStored(HKEY_LOCAL_MACHINE, kRunServicesKey, "Vellora")->type, REG_BINARY);

  // ... while another letter case counts as different.
  std::string upper = path;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  // Guards the test itself: a path without lower-case letters would equal its upper-case form and
  // prove nothing.
  ASSERT_NE(upper, path);
  ASSERT_TRUE(StoreText(HKEY_LOCAL_MACHINE, kRunServicesKey, "Vellora", upper));
  settings.RegisterRunService();
  // The temporary that ReadStored returns lives until the end of this full expression, so the
  // pointer into its data is still valid during the comparison.
  EXPECT_STREQ(reinterpret_cast<const char*>(ReadStored(HKEY_LOCAL_MACHINE, kRunServicesKey, "Vellora")->data.data()),
               path.c_str());
}

TEST(PublishFlag, NameExistsExactlyWhileTheFlagIsOn) {
  const char* name = "T1dd_Lock";
  HANDLE slot = nullptr;
  CSettings::PublishFlag(name, slot, true);
  ASSERT_NE(slot, nullptr);
  EXPECT_TRUE(NamedMutexExists(name));
  CSettings::PublishFlag(name, slot, true);  // published twice: still one name to take back
  CSettings::PublishFlag(name, slot, false);
  EXPECT_EQ(slot, nullptr);
  // A named mutex lasts until its last handle is closed. Had the second publish opened another
  // handle, the name would still exist here.
  EXPECT_FALSE(NamedMutexExists(name));
  CSettings::PublishFlag(name, slot, false);  // an empty slot is left alone
  EXPECT_EQ(slot, nullptr);
}

}  // namespace
