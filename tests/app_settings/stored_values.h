// Direct access to the stored registry values, to prepare and inspect what the settings
// store reads and writes.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/registry.h"

// Reads, writes and deletes single registry values without going through the settings class, so
// tests can plant odd types and sizes and see the exact bytes stored. Each access opens its key,
// handles one value and closes the key again, so no handle stays open between calls.
inline constexpr const char* kSettingsKey = "SOFTWARE\\Corvane\\Vellora";
inline constexpr const char* kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* kRunServicesKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunServices";

struct StoredValue {
  DWORD type;
  std::vector<BYTE> data;
};

// Creates the key when it is missing, so a test can store into an empty registry. The type and
// size are taken as given, even when they do not match what the settings expect.
inline bool StoreValue(HKEY hive, const char* key, const char* name, DWORD type, const void* data, std::size_t size) {
  HKEY opened = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyEx(hive, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, &disposition) != ERROR_SUCCESS) {
    return false;
  }
  const bool stored = RegSetValueEx(opened, name, 0, type, static_cast<const BYTE*>(data),
                                    static_cast<DWORD>(size)) == ERROR_SUCCESS;
  RegCloseKey(opened);
  return stored;
}

inline bool StoreDword(const char* name, DWORD value) {
  return StoreValue(HKEY_CURRENT_USER, kSettingsKey, name, REG_DWORD, &value, 4);
}

inline bool StoreText(HKEY hive, const char* key, const char* name, const std::string& text) {
  // c_str() ends in a zero, and the extra byte stores it with the text.
  return StoreValue(hive, key, name, REG_SZ, text.c_str(), text.size() + 1);
}

// Gives nullopt when the key or the value is missing, and also when the data is longer than the
// 4096-byte buffer.
inline std::optional<StoredValue> ReadStored(HKEY hive, const char* key, const char* name) {
  HKEY opened = nullptr;
  if (RegOpenKeyEx(hive, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return std::nullopt;
  StoredValue value{REG_NONE, std::vector<BYTE>(4096)};
  // Holds the room in the buffer before the query and the number of bytes read after it; the
  // resize below trims the data to that.
  DWORD size = static_cast<DWORD>(value.data.size());
  const LONG result = RegQueryValueEx(opened, name, nullptr, &value.type, value.data.data(), &size);
  RegCloseKey(opened);
  if (result != ERROR_SUCCESS) return std::nullopt;
  value.data.resize(size);
  return value;
}

// A missing key or value is passed over silently, so clearing works on an empty registry too.
inline void DeleteStored(HKEY hive, const char* key, const char* name) {
  HKEY opened = nullptr;
  if (RegOpenKeyEx(hive, key, 0, KEY_ALL_ACCESS, &opened) != ERROR_SUCCESS) return;
  RegDeleteValue(opened, name);
  RegCloseKey(opened);
}

// Removes every value the settings store knows, the autostart values included.
inline void ClearStoredSettings() {
  // A value missing from this list would survive from one test into the next.
  for (const char* name : {"Path of Wallpaper", "Interval", "Time", "Position", "Order", "Fit", "Options",
                           "CountOfTransitionTypes", "TransitionTypes", "Asked", "Disable Me", "PID"}) {
    DeleteStored(HKEY_CURRENT_USER, kSettingsKey, name);
  }
  DeleteStored(HKEY_CURRENT_USER, kRunKey, "Vellora");
  DeleteStored(HKEY_LOCAL_MACHINE, kRunServicesKey, "Vellora");
}
