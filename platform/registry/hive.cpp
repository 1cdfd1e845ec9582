/*
 * Holds a hive as sorted maps, keys by folded path and each key's values by folded name, beside
 * the spelling first used. Lookups fold what they are given, so "Run" and "RUN" meet. The root
 * exists from construction on, and AddKey puts in missing ancestors before the key itself.
 */
#include "platform/registry/hive.h"

namespace platform::registry {

std::string FoldCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
}

bool IsValidKeyPath(std::string_view path) {
  if (path.empty()) return true;
  if (path.front() == '\\' || path.back() == '\\' || path.find("\\\\") != std::string_view::npos) return false;
  for (char c : path) {
    if (IsControlCharacter(c)) return false;
  }
  return true;
}

bool IsValidValueName(std::string_view name) {
  for (char c : name) {
    if (IsControlCharacter(c) && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

Hive::Hive() { keys_.emplace(std::string(), Key{}); }

bool Hive::HasKey(std::string_view path) const { return keys_.count(FoldCase(path)) != 0; }

bool Hive::AddKey(std::string_view path) {
  if (path.empty()) return false;
  bool added = false;
  // For A\B\C the rounds add A, A\B and A\B\C; in the last one `end` is npos and the prefix is the
  // whole path.
  for (std::size_t end = path.find('\\');; end = path.find('\\', end + 1)) {
    std::string_view prefix = path.substr(0, end);
    auto [it, inserted] = keys_.try_emplace(FoldCase(prefix));
    if (inserted) it->second.path = std::string(prefix);
    added = added || inserted;
    if (end == std::string_view::npos) return added;
  }
}

const RegistryValue* Hive::FindValue(std::string_view keyPath, std::string_view name) const {
  auto key = keys_.find(FoldCase(keyPath));
  if (key == keys_.end()) return nullptr;
  auto value = key->second.values.find(FoldCase(name));
  // The pointer leads into the map, so it must not be used after the value is deleted or the hive
  // is gone.
  return value == key->second.values.end() ? nullptr : &value->second.value;
}

void Hive::SetValue(std::string_view keyPath, std::string_view name, RegistryValue value) {
  // Without this, operator[] below would create a key with no path and no ancestors.
  AddKey(keyPath);
  auto& values = keys_[FoldCase(keyPath)].values;
  auto [it, inserted] = values.try_emplace(FoldCase(name));
  if (inserted) it->second.name = std::string(name);
  it->second.value = std::move(value);
}

bool Hive::DeleteValue(std::string_view keyPath, std::string_view name) {
  auto key = keys_.find(FoldCase(keyPath));
  return key != keys_.end() && key->second.values.erase(FoldCase(name)) != 0;
}

}  // namespace platform::registry
