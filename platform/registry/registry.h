// The registry: two hives of keys with typed values, persisted as REGEDIT4 text files under
// $XDG_CONFIG_HOME/vellora/ (default ~/.config/vellora/): user.reg and machine.reg. Every
// read sees the files as they are now; every write goes to disk at once, atomically and
// without losing another process's values. Key paths are backslash-separated; key and
// value names compare without regard to letter case. Functions may be called from any
// thread; a closed or unknown handle gives ERROR_INVALID_HANDLE.
//
// The per-user key "SOFTWARE\Microsoft\Windows\CurrentVersion\Run" always exists and is
// backed by XDG autostart entries ($XDG_CONFIG_HOME/autostart/): its REG_SZ value "Name" is
// the entry "Name.desktop" starting the program whose path the value holds.
#pragma once

#include "platform/wintypes.h"

using REGSAM = DWORD;
using PHKEY = HKEY*;

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Results besides those of wintypes.h.
constexpr LONG ERROR_BAD_PATHNAME = 161;         // a key path with an empty name or a control character
constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;  // a hive or autostart file could not be read or written

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Results are ERROR_SUCCESS or an error code (ERROR_FILE_NOT_FOUND, ERROR_MORE_DATA,
// ERROR_ACCESS_DENIED, ERROR_INVALID_HANDLE, ...).
// A missing key gives ERROR_FILE_NOT_FOUND. A handle allows what `access` grants:
// KEY_QUERY_VALUE to query, KEY_SET_VALUE to set and delete values, KEY_CREATE_SUB_KEY to
// create keys below it (the predefined keys allow everything).
LONG RegOpenKeyEx(HKEY parent, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
// Creates the key and its missing ancestors, or opens it when it exists (*disposition
// tells which). Only REG_OPTION_NON_VOLATILE keys exist.
LONG RegCreateKeyEx(HKEY parent, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options, REGSAM access,
                    void* security, PHKEY result, LPDWORD disposition);
// Types are not checked against the caller's wish; data larger than *dataSize gives
// ERROR_MORE_DATA with *dataSize set to the size needed; a null `data` answers the size
// alone. REG_SZ data includes its NUL. A null or empty name is the key's default value.
LONG RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
// Stores the bytes as they are. Values of the Run key take a REG_SZ program path only.
LONG RegSetValueEx(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
LONG RegDeleteValue(HKEY key, LPCSTR valueName);
LONG RegCloseKey(HKEY key);
