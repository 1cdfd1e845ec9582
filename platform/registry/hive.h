// Internal: the keys and values of one hive, in memory. Key paths are relative to the
// hive's root ("" is the root itself), components joined by a backslash. Key and value
// names compare without regard to ASCII letter case and keep the case they were created with.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"

namespace platform::registry {

struct RegistryValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  bool operator==(const RegistryValue&) const = default;
};

// ASCII letters folded to upper case; every other byte as it is.
std::string FoldCase(std::string_view text);

// Bytes below 0x20 and DEL.
constexpr bool IsControlCharacter(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// A key path below a root: non-empty names joined by single backslashes, no control
// characters. "" (the root itself) is valid too.
bool IsValidKeyPath(std::string_view path);
// A value name may hold any character but the control characters other than tab, line feed
// and carriage return.
bool IsValidValueName(std::string_view name);

class Hive {
 public:
  struct NamedValue {
    std::string name;  // as first written; "" is the key's default value
    RegistryValue value;
    bool operator==(const NamedValue&) const = default;
  };
  struct Key {
    std::string path;                          // as first created
    std::map<std::string, NamedValue> values;  // by folded name
    bool operator==(const Key&) const = default;
  };

  Hive();

  bool HasKey(std::string_view path) const;
  // Adds the key and every missing ancestor; true when anything was added.
  bool AddKey(std::string_view path);
  const RegistryValue* FindValue(std::string_view keyPath, std::string_view name) const;
  // Adds the key when it is missing. An existing value keeps the letter case of its name.
  void SetValue(std::string_view keyPath, std::string_view name, RegistryValue value);
  // False when there was no such value.
  bool DeleteValue(std::string_view keyPath, std::string_view name);

  // Every key, the root ("") first, each parent before its children.
  const std::map<std::string, Key>& Keys() const { return keys_; }
  bool operator==(const Hive&) const = default;

 private:
  std::map<std::string, Key> keys_;  // by folded path
};

}  // namespace platform::registry
