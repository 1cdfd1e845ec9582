// The registry: two hives of keys with typed values, persisted as REGEDIT4 text files under
// $XDG_CONFIG_HOME/vellora/ (default ~/.config/vellora/). The per-user key
// "SOFTWARE\Microsoft\Windows\CurrentVersion\Run" is backed by XDG autostart entries.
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

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Results are ERROR_SUCCESS or an error code (ERROR_FILE_NOT_FOUND, ERROR_MORE_DATA,
// ERROR_ACCESS_DENIED, ERROR_INVALID_HANDLE, ...).
LONG RegOpenKeyEx(HKEY parent, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegCreateKeyEx(HKEY parent, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options, REGSAM access,
                    void* security, PHKEY result, LPDWORD disposition);
// Types are not checked against the caller's wish; data larger than *dataSize gives
// ERROR_MORE_DATA with *dataSize set to the size needed. REG_SZ data includes its NUL.
LONG RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
LONG RegSetValueEx(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
LONG RegDeleteValue(HKEY key, LPCSTR valueName);
LONG RegCloseKey(HKEY key);
