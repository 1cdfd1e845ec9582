// The registry calls: handles resolved to keys, the Run key's values routed to the
// autostart folder, every other value to its hive file.
#include "platform/registry/registry.h"

#include <cstring>
#include <map>
#include <memory>

#include "platform/registry/autostart_folder.h"
#include "platform/registry/files.h"
#include "platform/registry/hive_file.h"
#include "platform/registry/key_handle_table.h"

using namespace platform::registry;

namespace {

constexpr std::string_view kRunKeyPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// Constructed on the first call, which the language makes safe between threads.
KeyHandleTable& Handles() {
  static KeyHandleTable table;
  return table;
}

}  // namespace

// The call alone constructs the table. Static objects whose construction finishes later are
// destroyed before it.
void platform::registry::BuildKeyHandleTable() { Handles(); }

namespace {

const char* RootName(HiveId hive) {
  return hive == HiveId::kCurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

// The hive's file in the current configuration folder. The folder is looked up on every
// call, so a changed $XDG_CONFIG_HOME takes effect at once.
std::shared_ptr<HiveFile> HiveFileOf(HiveId hive) {
  static std::mutex mutex;
  // One object per path, kept for the life of the process, so all threads working on a file share
  // that HiveFile's mutex and cached hive. The map's own lock covers only the lookup, not the file
  // access that follows.
  static std::map<std::string, std::shared_ptr<HiveFile>> files;
  std::string path = RegistryDirectory() + (hive == HiveId::kCurrentUser ? "/user.reg" : "/machine.reg");
  std::lock_guard guard(mutex);
  std::shared_ptr<HiveFile>& file = files[path];
  if (!file) file = std::make_shared<HiveFile>(path, RootName(hive));
  return file;
}

AutostartFolder RunKeyFolder() { return AutostartFolder(AutostartDirectory()); }

// The predefined keys are recognised by value and never enter the table; any other handle must
// have come from Add. An empty result becomes ERROR_INVALID_HANDLE in the callers.
std::optional<OpenKey> ResolveKey(HKEY key) {
  if (key == HKEY_CURRENT_USER) return OpenKey{HiveId::kCurrentUser, "", KEY_ALL_ACCESS};
  if (key == HKEY_LOCAL_MACHINE) return OpenKey{HiveId::kLocalMachine, "", KEY_ALL_ACCESS};
  return Handles().Find(key);
}

bool IsRunKey(const OpenKey& key) {
  return key.hive == HiveId::kCurrentUser && FoldCase(key.path) == FoldCase(kRunKeyPath);
}

// The Run key and the keys above it exist whether or not the hive file names them.
bool IsRunKeyOrAbove(const OpenKey& key) {
  if (key.hive != HiveId::kCurrentUser) return false;
  std::string path = FoldCase(key.path);
  std::string run = FoldCase(kRunKeyPath);
  // The added backslash makes the match end at a whole name: "SOFTWARE\Microsoft" lies above the
  // Run key, "SOFTWARE\Micro" does not.
  return path.empty() || path == run || run.starts_with(path + "\\");
}

// For the Run key and its ancestors the answer comes without reading the hive file.
bool KeyExists(const OpenKey& key) { return IsRunKeyOrAbove(key) || HiveFileOf(key.hive)->Read()->HasKey(key.path); }

// The key `subKey` names below `parent`. A trailing backslash is allowed; an empty or
// missing `subKey` names `parent` itself.
LONG KeyBelow(const OpenKey& parent, LPCSTR subKey, REGSAM access, OpenKey& key) {
  std::string_view below = subKey ? subKey : "";
  // Only one backslash is taken off, so "Software\" names Software and a lone "\" names the
  // parent.
  if (!below.empty() && below.back() == '\\') below.remove_suffix(1);
  if (!IsValidKeyPath(below)) return ERROR_BAD_PATHNAME;
  key.hive = parent.hive;
  key.path = parent.path;
  if (!key.path.empty() && !below.empty()) key.path += '\\';
  key.path += below;
  // The rights are those asked for in this call, not those of the parent handle.
  key.access = access;
  return ERROR_SUCCESS;
}

std::string_view NameOf(LPCSTR valueName) { return valueName ? valueName : ""; }

// Gives an autostart entry the shape of a stored REG_SZ value, with its NUL, so RegQueryValueEx
// can treat both sources alike.
std::optional<RegistryValue> RunKeyValue(std::string_view name) {
  std::optional<std::string> program = RunKeyFolder().ReadProgram(name);
  if (!program) return std::nullopt;
  RegistryValue value{REG_SZ, std::vector<BYTE>(program->begin(), program->end())};
  value.data.push_back(0);
  return value;
}

std::optional<RegistryValue> FindValue(const OpenKey& key, std::string_view name) {
  if (IsRunKey(key)) return RunKeyValue(name);
  // `hive` must stay in scope while `value` is used: the pointer leads into that snapshot, which
  // another thread's refresh may replace in the meantime. The value is copied before the snapshot
  // is released.
  std::shared_ptr<const Hive> hive = HiveFileOf(key.hive)->Read();
  const RegistryValue* value = hive->FindValue(key.path, name);
  return value ? std::optional<RegistryValue>(*value) : std::nullopt;
}

// The program path a REG_SZ value holds: its bytes up to the first NUL.
LONG SetRunKeyValue(std::string_view name, DWORD type, const BYTE* data, DWORD dataSize) {
  if (type != REG_SZ) return ERROR_INVALID_PARAMETER;
  std::string_view text(reinterpret_cast<const char*>(data), dataSize);
  // Without a NUL, find gives npos and the whole data is the path.
  return RunKeyFolder().WriteProgram(name, text.substr(0, text.find('\0')));
}

LONG CopyValueOut(const RegistryValue& value, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  if (type) *type = value.type;
  if (!dataSize) return ERROR_SUCCESS;
  // Saved first, because `*dataSize` is about to be overwritten with the needed size. With room
  // for 4 bytes and a value of 10, the caller gets ERROR_MORE_DATA, a size of 10 and an untouched
  // buffer.
  DWORD room = *dataSize;
  DWORD needed = static_cast<DWORD>(value.data.size());
  *dataSize = needed;
  if (!data) return ERROR_SUCCESS;
  if (room < needed) return ERROR_MORE_DATA;
  // An empty vector may return a null pointer, which memcpy must not be given.
  if (needed) std::memcpy(data, value.data.data(), needed);
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyEx(HKEY parent, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::optional<OpenKey> base = ResolveKey(parent);
  if (!base) return ERROR_INVALID_HANDLE;
  OpenKey key;
  LONG status = KeyBelow(*base, subKey, access, key);
  if (status != ERROR_SUCCESS) return status;
  if (!KeyExists(key)) return ERROR_FILE_NOT_FOUND;
  *result = Handles().Add(std::move(key));
  return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY parent, LPCSTR subKey, DWORD, LPSTR, DWORD options, REGSAM access, void*, PHKEY result,
                    LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (options != REG_OPTION_NON_VOLATILE) return ERROR_INVALID_PARAMETER;
  std::optional<OpenKey> base = ResolveKey(parent);
  if (!base) return ERROR_INVALID_HANDLE;
  OpenKey key;
  LONG status = KeyBelow(*base, subKey, access, key);
  if (status != ERROR_SUCCESS) return status;
  // Stays false when the key is already there, and also when another process adds it between the
  // check below and the update. AddKey runs on the file's current content, so its answer decides
  // the disposition.
  bool created = false;
  if (!KeyExists(key)) {
    // The right to create is needed only when the key is absent; opening an existing key through
    // this call works without it.
    if (!(base->access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    status = HiveFileOf(key.hive)->Update([&](Hive& hive) {
      created = hive.AddKey(key.path);
      return HiveFile::ChangeResult{ERROR_SUCCESS, created};
    });
    if (status != ERROR_SUCCESS) return status;
  }
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = Handles().Add(std::move(key));
  return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY hkey, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  std::optional<OpenKey> key = ResolveKey(hkey);
  if (!key) return ERROR_INVALID_HANDLE;
  if (reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  if (!(key->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  std::optional<RegistryValue> value = FindValue(*key, NameOf(valueName));
  if (!value) return ERROR_FILE_NOT_FOUND;
  return CopyValueOut(*value, type, data, dataSize);
}

LONG RegSetValueEx(HKEY hkey, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  std::optional<OpenKey> key = ResolveKey(hkey);
  if (!key) return ERROR_INVALID_HANDLE;
  if (!(key->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::string_view name = NameOf(valueName);
  // Null data is accepted with a size of 0 and stores an empty value.
  if ((!data && dataSize) || !IsValidValueName(name)) return ERROR_INVALID_PARAMETER;
  if (IsRunKey(*key)) return SetRunKeyValue(name, type, data, dataSize);
  RegistryValue value{type, data ? std::vector<BYTE>(data, data + dataSize) : std::vector<BYTE>()};
  return HiveFileOf(key->hive)->Update([&](Hive& hive) {
    const RegistryValue* old = hive.FindValue(key->path, name);
    // Worked out before SetValue, since `old` points into the hive that SetValue changes. Setting
    // a value to the type and bytes it already has leaves the file unwritten.
    bool modified = !old || !(*old == value) || !hive.HasKey(key->path);
    hive.SetValue(key->path, name, value);
    return HiveFile::ChangeResult{ERROR_SUCCESS, modified};
  });
}

LONG RegDeleteValue(HKEY hkey, LPCSTR valueName) {
  std::optional<OpenKey> key = ResolveKey(hkey);
  if (!key) return ERROR_INVALID_HANDLE;
  if (!(key->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::string_view name = NameOf(valueName);
  if (IsRunKey(*key)) return RunKeyFolder().RemoveEntry(name);
  return HiveFileOf(key->hive)->Update([&](Hive& hive) {
    bool deleted = hive.DeleteValue(key->path, name);
    // A value that is not there gives ERROR_FILE_NOT_FOUND and counts as no change, so the file is
    // not rewritten.
    return HiveFile::ChangeResult{deleted ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND, deleted};
  });
}

LONG RegCloseKey(HKEY key) {
  // The predefined keys have no table entry, so closing them does nothing and they stay usable.
  // Closing any other handle twice gives ERROR_INVALID_HANDLE the second time.
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  return Handles().Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
