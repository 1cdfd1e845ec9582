// Whether a file or folder is there, and which of the two it is.
#pragma once

#include "platform/wintypes.h"

constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// The attributes of a file or folder (links followed): FILE_ATTRIBUTE_DIRECTORY for a folder,
// FILE_ATTRIBUTE_NORMAL for any other file; INVALID_FILE_ATTRIBUTES when there is none (last
// error ERROR_FILE_NOT_FOUND) or it cannot be reached (ERROR_ACCESS_DENIED).
DWORD GetFileAttributes(LPCSTR path);
