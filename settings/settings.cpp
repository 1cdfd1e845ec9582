/*
 * Moves the program's options between the registry and the record in memory. LoadSettings opens
 * the settings key once and lends it to the load steps, where a value that is missing, unreadable
 * or too long gives way to a default. Each write opens or creates the key for itself, stores one
 * value and closes it again. Autostart is kept apart, in a per-user Run value and a machine-wide
 * RunServices value, both compared with the program's own path. Options that other processes may
 * look for are shown by holding a named mutex open, so the handle slots in the record must follow
 * the flags.
 */
#include "settings/settings.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/crt/multibyte_text.h"
#include "platform/kernel/kernel.h"
#include "platform/registry/registry.h"

namespace {

using namespace settings_names;

constexpr DWORD kDwordSize = 4;
// 260 bytes of data plus one that is never read into, so the text stays terminated even when the
// stored data has no terminator.
constexpr std::size_t kRunValueBufferSize = 261;
// One byte is kept back for the terminator here too: a stored value may have at most 127 bytes,
// and a longer one counts as missing.
constexpr DWORD kRunServiceBufferSize = 128;

// An open registry key, closed when it goes out of scope. Empty when opening failed.
class OpenKey {
 public:
  OpenKey() = default;
  ~OpenKey() {
    if (key_) RegCloseKey(key_);
  }
  // A copy would close the same key a second time.
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;

  // Needs an object that holds no key yet: a success overwrites `key_` without closing what was
  // there. After a failure the object is still empty, so Create may follow on the same object, as
  // RegisterRunService does.
  bool Open(HKEY parent, const char* subKey, REGSAM access) {
    HKEY opened = nullptr;
    if (RegOpenKeyEx(parent, subKey, 0, access, &opened) != ERROR_SUCCESS) return false;
    key_ = opened;
    return true;
  }
  bool Create(HKEY parent, const char* subKey, REGSAM access) {
    HKEY created = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyEx(parent, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &created,
                       &disposition) != ERROR_SUCCESS) {
      return false;
    }
    key_ = created;
    return true;
  }
  HKEY get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }

 private:
  HKEY key_ = nullptr;
};

// Reads a value into `buffer` of `size` bytes. False when the key is empty, the value is
// missing or its data does not fit. The buffer is only changed on success.
bool ReadValue(HKEY key, const char* name, BYTE* buffer, DWORD size) {
  if (!key) return false;
  // Reading goes through a zeroed scratch buffer, so data shorter than `size` arrives with zeros
  // behind it, and a failed query cannot leave half a value in the caller's buffer.
  std::vector<BYTE> data(size, 0);
  DWORD type = REG_NONE;
  DWORD length = size;
  if (RegQueryValueEx(key, name, nullptr, &type, data.data(), &length) != ERROR_SUCCESS) return false;
  std::memcpy(buffer, data.data(), size);
  return true;
}

// A 4-byte value, little-endian; shorter data fills the low bytes and leaves the rest 0.
bool ReadDword(HKEY key, const char* name, DWORD& value) {
  BYTE bytes[kDwordSize] = {};
  if (!ReadValue(key, name, bytes, kDwordSize)) return false;
  value = static_cast<DWORD>(bytes[0]) | (static_cast<DWORD>(bytes[1]) << 8) | (static_cast<DWORD>(bytes[2]) << 16) |
          (static_cast<DWORD>(bytes[3]) << 24);
  return true;
}

DWORD ReadDwordOr(HKEY key, const char* name, DWORD fallback) {
  DWORD value = 0;
  return ReadDword(key, name, value) ? value : fallback;
}

// Creating a key that exists just opens it, so the first write on a fresh account needs no
// separate step. `size` counts bytes and, for text, must include the terminator.
bool SetValue(HKEY parent, const char* subKey, const char* name, DWORD type, const BYTE* data, DWORD size) {
  OpenKey key;
  if (!key.Create(parent, subKey, KEY_ALL_ACCESS)) return false;
  return RegSetValueEx(key.get(), name, 0, type, data, size) == ERROR_SUCCESS;
}

bool SetString(HKEY key, const char* name, const char* text) {
  return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       static_cast<DWORD>(std::strlen(text) + 1)) == ERROR_SUCCESS;
}

// A stored folder too long for the folder buffer counts as missing (the built-in pictures are
// shown): the user is told why instead of seeing them without a word.
void ReportFolderTooLong(HKEY key) {
  DWORD size = 0;
  // Without a data buffer the query returns only the size. This tells a folder that is too long
  // from one that is merely missing, which is normal and stays silent.
  if (!key || RegQueryValueEx(key, kFolder, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS ||
      size <= kFolderBufferSize) {
    return;
  }
  std::fprintf(stderr,
               "vellora: the picture folder stored as \"%s\" is %u bytes long, more than the %zu a folder may "
               "have; it is not used (choose a folder with a shorter path)\n",
               kFolder, static_cast<unsigned>(size), kFolderBufferSize - 1);
}

}  // namespace

CSettings::~CSettings() {
  PublishFlag(kFitMutex, fitMutex, false);
  PublishFlag(kAutoMoveMutex, autoMoveMutex, false);
  PublishFlag(kTransitionsMutex, transitionsMutex, false);
  PublishFlag(kAlwaysActiveMutex, alwaysActiveMutex, false);
  PublishFlag(kLockMutex, lockMutex, false);
}

void CSettings::LoadSettings() {
  OpenKey key;
  key.Open(HKEY_CURRENT_USER, kKey, KEY_READ);  // when it fails, every value takes its default
  transitionCount = static_cast<std::int32_t>(ReadDwordOr(key.get(), kTransitionCount, 0));
  LoadTransitionList(key.get());
  LoadFolder(key.get());
  interval = static_cast<std::int32_t>(ReadDwordOr(key.get(), kInterval, 1));
  intervalUnit = static_cast<std::int32_t>(ReadDwordOr(key.get(), kIntervalUnit, 1));
  position = static_cast<std::int32_t>(ReadDwordOr(key.get(), kPosition, 1));
  order = static_cast<std::int32_t>(ReadDwordOr(key.get(), kOrder, 1));
  // "Fit" is published the other way round from the option bits: the mutex exists while the value
  // is 0. A missing value stays 1 and publishes nothing.
  DWORD storedFit = 1;
  if (ReadDword(key.get(), kFit, storedFit) && storedFit == 0) PublishFlag(kFitMutex, fitMutex, true);
  fit = static_cast<std::int32_t>(storedFit);
  LoadOptions(key.get());
  LoadQuestion(key.get());
  transitionTime = ReadDwordOr(key.get(), kTransitionTime, 0);
  LoadRunAtStartup();
}

// Fewer than 160 bytes leave the last words 0; more than 160 make the read fail, and then all 40
// words are 0.
void CSettings::LoadTransitionList(HKEY key) {
  BYTE bytes[kTransitionListBytes] = {};
  if (!ReadValue(key, kTransitionList, bytes, kTransitionListBytes)) std::memset(bytes, 0, sizeof bytes);
  for (std::size_t word = 0; word < kTransitionListWords; ++word) {
    const BYTE* b = bytes + word * 4;
    transitionList[word] = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  }
}

void CSettings::LoadFolder(HKEY key) {
  std::memset(folder, 0, sizeof folder);
  if (!ReadValue(key, kFolder, reinterpret_cast<BYTE*>(folder), kFolderBufferSize)) ReportFolderTooLong(key);
  folder[kFolderBufferSize - 1] = '\0';  // 260 bytes of data without a terminator stay a string
}

void CSettings::LoadOptions(HKEY key) {
  // The default 1 has only the run-at-startup bit, so the three options below start off. That bit
  // is not evaluated here: `runAtStartup` comes from the Run value itself. A stored 6 (2 + 4)
  // turns on auto move and transitions.
  options = ReadDwordOr(key, kOptions, 1);
  const DWORD bits = options;
  autoMove = (bits & kOptionAutoMove) != 0;
  if (autoMove) PublishFlag(kAutoMoveMutex, autoMoveMutex, true);
  transitionsOn = (bits & kOptionTransitions) != 0;
  if (transitionsOn) PublishFlag(kTransitionsMutex, transitionsMutex, true);
  alwaysActive = (bits & kOptionAlwaysActive) != 0;
  if (alwaysActive) PublishFlag(kAlwaysActiveMutex, alwaysActiveMutex, true);
}

void CSettings::LoadQuestion(HKEY key) {
  asked = false;
  disableMe = false;
  DWORD value = 0;
  // Only exactly 1 counts as yes. "Disable Me" is not even read unless the question was answered
  // for good, so a leftover answer has no effect.
  if (ReadDword(key, kAsked, value) && value == 1) {
    asked = true;
    disableMe = ReadDword(key, kDisableMe, value) && value == 1;
  }
}

// Autostart counts as on only when the Run value names this very program file; an entry for a copy
// in another folder reads as off. Letter case is ignored in the comparison.
void CSettings::LoadRunAtStartup() {
  char programPath[kFolderBufferSize];
  ProgramFilePath(programPath);
  char runValue[kRunValueBufferSize] = {};
  OpenKey run;
  if (run.Open(HKEY_CURRENT_USER, kRunKey, KEY_READ) &&
      !ReadValue(run.get(), kAutostartValue, reinterpret_cast<BYTE*>(runValue), kRunValueBufferSize - 1)) {
    runValue[0] = '\0';
  }
  runAtStartup = EqualIgnoringCase(programPath, runValue);
}

bool CSettings::WriteSettingString(const char* valueName, const char* text) {
  return SetValue(HKEY_CURRENT_USER, kKey, valueName, REG_SZ, reinterpret_cast<const BYTE*>(text),
                  static_cast<DWORD>(std::strlen(text) + 1));
}

bool CSettings::WriteSettingDword(const char* valueName, DWORD value) {
  // Low byte first, the order ReadDword puts together again: 300 is stored as 2C 01 00 00.
  const BYTE bytes[kDwordSize] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                                  static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
  return SetValue(HKEY_CURRENT_USER, kKey, valueName, REG_DWORD, bytes, kDwordSize);
}

bool CSettings::WriteSettingBinary(const char* valueName, const BYTE* data, DWORD size) {
  return SetValue(HKEY_CURRENT_USER, kKey, valueName, REG_BINARY, data, size);
}

DWORD CSettings::ReadSettingDword(const char* valueName, DWORD fallback) {
  OpenKey key;
  if (!key.Open(HKEY_CURRENT_USER, kKey, KEY_READ)) return fallback;
  return ReadDwordOr(key.get(), valueName, fallback);
}

// Ticks {no, yes, yes} give the list 2, 3 and a count of 2. At most 40 ticked items are taken.
// Words from `count` on keep their earlier contents and are stored too, so readers must stop at
// `transitionCount`.
bool CSettings::SaveTransitionList(std::span<const bool> ticked) {
  std::int32_t count = 0;
  for (std::size_t item = 0; item < ticked.size() && count < static_cast<std::int32_t>(kTransitionListWords);
       ++item) {
    if (ticked[item]) transitionList[count++] = static_cast<std::uint32_t>(item + 1);
  }
  transitionCount = count;
  // Only the field changes here; the transitions mutex and the stored "Options" value stay as they
  // are.
  transitionsOn = count > 0;

  BYTE bytes[kTransitionListBytes];
  for (std::size_t word = 0; word < kTransitionListWords; ++word) {
    const std::uint32_t value = transitionList[word];
    for (int b = 0; b < 4; ++b) bytes[word * 4 + b] = static_cast<BYTE>(value >> (8 * b));
  }
  // Both results are taken before they are combined, so the list is still written when storing the
  // count fails.
  const bool countStored = WriteSettingDword(kTransitionCount, static_cast<DWORD>(count));
  const bool listStored = WriteSettingBinary(kTransitionList, bytes, kTransitionListBytes);
  return countStored && listStored;
}

bool CSettings::SetRunAtStartup(bool on) {
  char programPath[kFolderBufferSize];
  ProgramFilePath(programPath);
  bool written = false;
  OpenKey run;
  // The Run key is opened, not created. False also comes back when switching off finds no value to
  // delete.
  if (run.Open(HKEY_CURRENT_USER, kRunKey, KEY_ALL_ACCESS)) {
    written = on ? SetString(run.get(), kAutostartValue, programPath)
                 : RegDeleteValue(run.get(), kAutostartValue) == ERROR_SUCCESS;
  }
  runAtStartup = on;
  return written;
}

void CSettings::RegisterRunService() {
  const std::string path = ProgramPathFromCommandLine(GetCommandLine());
  OpenKey services;
  // Create is tried only when the key cannot be opened. If that fails as well, for instance
  // without rights to the machine-wide branch, the entry is silently given up.
  if (!services.Open(HKEY_LOCAL_MACHINE, kRunServicesKey, KEY_QUERY_VALUE | KEY_SET_VALUE) &&
      !services.Create(HKEY_LOCAL_MACHINE, kRunServicesKey, KEY_QUERY_VALUE | KEY_SET_VALUE)) {
    return;
  }
  char stored[kRunServiceBufferSize] = {};
  // An entry that is already right is not written again. Unlike the Run value, this comparison is
  // case-sensitive, and the path comes from the command line instead of the module file name.
  if (ReadValue(services.get(), kAutostartValue, reinterpret_cast<BYTE*>(stored), kRunServiceBufferSize - 1) &&
      path == stored) {
    return;
  }
  SetString(services.get(), kAutostartValue, path.c_str());
}

// Only the existence of the name carries the message, so the mutex is created unowned. When
// creation fails the slot stays null and a later "on" tries again; "off" on an empty slot does
// nothing, which lets the destructor call it for every flag.
void CSettings::PublishFlag(const char* mutexName, HANDLE& slot, bool on) {
  if (on) {
    // A second "on" keeps the handle it has: a fresh one would leave the first open, and
    // the name would outlive the next "off".
    if (!slot) slot = CreateMutex(nullptr, FALSE, mutexName);
  } else if (slot) {
    CloseHandle(slot);
    slot = nullptr;
  }
}

void ProgramFilePath(char (&path)[kFolderBufferSize]) {
  // With the buffer zeroed first, a call that writes nothing leaves an empty path.
  std::memset(path, 0, sizeof path);
  GetModuleFileName(nullptr, path, kFolderBufferSize);
  path[kFolderBufferSize - 1] = '\0';
}

std::string ProgramPathFromCommandLine(const char* commandLine) {
  std::string line = commandLine ? commandLine : "";
  // For `"/a/b" ` the walk passes the space, cuts at the closing quote to `"/a/b` and stops at
  // `b`; the leading quote then goes, leaving `/a/b`. Spaces are only stepped over, so they vanish
  // just when a quote before them cuts the text.
  for (std::size_t at = line.size(); at > 0; --at) {
    const char character = line[at - 1];
    if (character == '"') {
      line.resize(at - 1);
    } else if (character != ' ') {
      break;
    }
  }
  if (!line.empty() && line.front() == '"') line.erase(0, 1);
  return line;
}

bool EqualIgnoringCase(const char* left, const char* right) {
  // Case is changed after decoding to wide characters, since changing single bytes could damage
  // characters that take several.
  return UpperCaseWide(DecodeMultibyte(left)) == UpperCaseWide(DecodeMultibyte(right));
}
