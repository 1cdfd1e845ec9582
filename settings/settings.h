// The settings record: every option of the program, filled from the registry once at start,
// read by the engine and its workers, changed by the options sheet and the main window's
// commands, and written back value by value. Also the two autostart entries and the named
// mutexes through which some option states are published to other processes.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "platform/wintypes.h"

// A setting read by the workers while the main thread may change it: one relaxed atomic,
// the cost of a plain load or store without the data race. Reads and writes look like the
// plain field's.
template <typename T>
class SharedSetting {
 public:
  constexpr SharedSetting() noexcept : value_{} {}
  constexpr SharedSetting(T value) noexcept : value_(value) {}  // NOLINT: reads like the plain field
  SharedSetting(const SharedSetting&) = delete;
  SharedSetting& operator=(const SharedSetting&) = delete;

  operator T() const noexcept { return value_.load(std::memory_order_relaxed); }  // NOLINT
  T Get() const noexcept { return value_.load(std::memory_order_relaxed); }
  SharedSetting& operator=(T value) noexcept {
    value_.store(value, std::memory_order_relaxed);
    return *this;
  }

 private:
  std::atomic<T> value_;
};

namespace settings_names {
inline constexpr const char* kKey = "SOFTWARE\\Corvane\\Vellora";
inline constexpr const char* kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* kRunServicesKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunServices";
inline constexpr const char* kAutostartValue = "Vellora";

inline constexpr const char* kFolder = "Path of Wallpaper";
inline constexpr const char* kInterval = "Interval";
inline constexpr const char* kIntervalUnit = "Time";
inline constexpr const char* kPosition = "Position";
inline constexpr const char* kOrder = "Order";
inline constexpr const char* kFit = "Fit";
inline constexpr const char* kOptions = "Options";
inline constexpr const char* kTransitionCount = "CountOfTransitionTypes";
inline constexpr const char* kTransitionList = "TransitionTypes";
inline constexpr const char* kAsked = "Asked";
inline constexpr const char* kDisableMe = "Disable Me";
inline constexpr const char* kPictureIndex = "PID";
// Of our own: how long every transition lasts, in tenths of a second; 0 (the default) lets
// each effect run at its own pace.
inline constexpr const char* kTransitionTime = "Transition Time";

// Named mutexes that tell other processes which options are on.
inline constexpr const char* kFitMutex = "T1dd_FitA";
inline constexpr const char* kAutoMoveMutex = "T1dd_RainE";
inline constexpr const char* kTransitionsMutex = "T1dd_PictureE";
inline constexpr const char* kAlwaysActiveMutex = "T1dd_AActive";
inline constexpr const char* kLockMutex = "T1dd_Lock";
}  // namespace settings_names

// Bits of the "Options" value.
inline constexpr DWORD kOptionRunAtStartup = 1;
inline constexpr DWORD kOptionAutoMove = 2;
inline constexpr DWORD kOptionTransitions = 4;
inline constexpr DWORD kOptionAlwaysActive = 8;

inline constexpr std::size_t kFolderBufferSize = 260;
inline constexpr std::size_t kTransitionListWords = 40;
inline constexpr std::size_t kTransitionListBytes = kTransitionListWords * 4;

class CSettings {
 public:
  CSettings() = default;
  // Closes the published mutexes still held. The program's record belongs to its application
  // object (CMainApp), which goes before the platform's handle table.
  ~CSettings();
  CSettings(const CSettings&) = delete;
  CSettings& operator=(const CSettings&) = delete;

  // Fills the record from the key and the Run value and publishes the flags that are on.
  void LoadSettings();

  // Store one value under the settings key, creating the key when needed. False when the
  // key cannot be opened or created or the value cannot be set; nothing is reported.
  static bool WriteSettingString(const char* valueName, const char* text);
  static bool WriteSettingDword(const char* valueName, DWORD value);
  // Reads one 4-byte value of the settings key; `fallback` when the key or value is
  // missing or the data is longer than 4 bytes.
  static DWORD ReadSettingDword(const char* valueName, DWORD fallback);

  // Rebuilds the transition list from the ticked items (item i stands for transition i + 1)
  // and stores "CountOfTransitionTypes" then "TransitionTypes". True when both were stored.
  bool SaveTransitionList(std::span<const bool> ticked);
  // Writes (on) or deletes (off) the Run value; `runAtStartup` takes the new state either way.
  bool SetRunAtStartup(bool on);
  // Makes sure the machine-wide RunServices value names the program.
  void RegisterRunService();
  // On: creates the named mutex into `slot` (kept as it is when the slot already holds
  // one). Off: closes the handle in `slot` and empties it.
  static void PublishFlag(const char* mutexName, HANDLE& slot, bool on);

  char folder[kFolderBufferSize] = {};
  SharedSetting<std::int32_t> interval;
  SharedSetting<std::int32_t> intervalUnit;
  SharedSetting<std::int32_t> position;
  SharedSetting<std::int32_t> order;
  SharedSetting<std::int32_t> fit;
  SharedSetting<std::uint32_t> options;
  SharedSetting<bool> autoMove;
  SharedSetting<bool> transitionsOn;
  SharedSetting<bool> alwaysActive;
  SharedSetting<bool> runAtStartup;
  SharedSetting<bool> locked;  // never stored
  SharedSetting<std::int32_t> transitionCount;
  SharedSetting<std::uint32_t> transitionList[kTransitionListWords];
  SharedSetting<bool> asked;
  SharedSetting<bool> disableMe;
  // Tenths of a second every transition lasts at most; 0: each at its own pace.
  SharedSetting<std::uint32_t> transitionTime;

  HANDLE fitMutex = nullptr;
  HANDLE autoMoveMutex = nullptr;
  HANDLE transitionsMutex = nullptr;
  HANDLE alwaysActiveMutex = nullptr;
  HANDLE lockMutex = nullptr;

 private:
  void LoadTransitionList(HKEY key);
  void LoadFolder(HKEY key);
  void LoadOptions(HKEY key);
  void LoadQuestion(HKEY key);
  void LoadRunAtStartup();
  static bool WriteSettingBinary(const char* valueName, const BYTE* data, DWORD size);
};

// The path of the running program file as the module file name gives it (at most 259 bytes).
void ProgramFilePath(char (&path)[kFolderBufferSize]);
// The program path taken from a command line: walking back from the end, each double quote
// ends the text there and spaces are passed over, until any other character; a leading
// double quote is skipped. So `"path" ` gives the bare path, while an unquoted path keeps
// its trailing spaces.
std::string ProgramPathFromCommandLine(const char* commandLine);
// Equality of two texts of the current locale's multibyte encoding, ignoring letter case.
bool EqualIgnoringCase(const char* left, const char* right);
