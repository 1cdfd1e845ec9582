// Helpers of the registry tests: the private configuration folder that the test program
// set up, file access, and short forms of the registry calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry/registry.h"

namespace registry_test {

// The variable must be set before any of these helpers runs, since the result goes straight into a
// std::string, which needs a non-null pointer. The other paths are derived from this one.
inline std::string ConfigHome() { return std::getenv("XDG_CONFIG_HOME"); }
inline std::string UserHivePath() { return ConfigHome() + "/vellora/user.reg"; }
inline std::string MachineHivePath() { return ConfigHome() + "/vellora/machine.reg"; }
inline std::string AutostartDir() { return ConfigHome() + "/autostart"; }

// Binary mode keeps CR and LF as they are. A missing file gives an empty string, the same as an
// empty file.
inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates missing folders and replaces former content. The stream is a temporary, so it is flushed
// and closed before the function returns and other processes can read the text.
inline void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Returns bare names in no particular order, and nothing for a missing folder.
inline std::vector<std::string> FilesIn(const std::string& directory) {
  std::vector<std::string> names;
  if (!std::filesystem::exists(directory)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

inline HKEY CreateKey(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS) {
  HKEY key = nullptr;
  // An EXPECT, because ASSERT needs a function returning void. On failure the caller gets a null
  // handle; otherwise it has to close the key.
  EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  return key;
}

inline LONG SetString(HKEY key, const char* name, const std::string& text) {
  // The size counts the NUL behind the text, so "/pics" is stored as 6 bytes.
  return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
}

inline LONG SetDword(HKEY key, const char* name, DWORD value) {
  return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// The value's bytes; `status` gets the query's result.
inline std::vector<BYTE> QueryBytes(HKEY key, const char* name, LONG* status = nullptr, DWORD* type = nullptr) {
  // The first call passes no buffer and only learns the size; the second fetches the data.
  DWORD size = 0;
  LONG result = RegQueryValueEx(key, name, nullptr, type, nullptr, &size);
  std::vector<BYTE> data(size);
  if (result == ERROR_SUCCESS) result = RegQueryValueEx(key, name, nullptr, type, data.data(), &size);
  if (status) *status = result;
  // A failure and a value without data both give an empty vector, so pass `status` where the
  // difference matters.
  return result == ERROR_SUCCESS ? data : std::vector<BYTE>();
}

inline std::string QueryString(HKEY key, const char* name, LONG* status = nullptr) {
  std::vector<BYTE> data = QueryBytes(key, name, status);
  // Removes a single terminator; further NULs stay in the result.
  if (!data.empty() && data.back() == 0) data.pop_back();
  return std::string(data.begin(), data.end());
}

// Every test starts without hive files and autostart entries.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Removes lock files and files moved aside too, and is no error if the folder does not exist.
    std::filesystem::remove_all(ConfigHome() + "/vellora");
    std::filesystem::remove_all(AutostartDir());
  }
};

}  // namespace registry_test
