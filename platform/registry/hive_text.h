/*
 * Internal: the text form of a hive, a REGEDIT4 file that a person can read and edit.
 *
 *   REGEDIT4
 *
 *   [HKEY_CURRENT_USER\SOFTWARE\Corvane\Vellora]
 *   "Path of Wallpaper"="/home/me/My \"best\" pictures"
 *   "Interval"=dword:0000000a
 *   "TransitionTypes"=hex:01,00,00,00,\
 *     02,00,00,00
 *   @="the key's default value"
 *
 * Grammar, read strictly (anything else rejects the whole file):
 * - The first line is REGEDIT4 (a UTF-8 byte order mark before it is skipped). A file of
 *   no bytes is an empty hive.
 * - Lines end with LF or CR LF. Spaces and tabs at the start and end of a line are ignored;
 *   blank lines and lines starting with ';' are comments.
 * - "[ROOT]" or "[ROOT\key\...]" opens a section: ROOT is the hive's root name (any letter
 *   case), the key path has non-empty names without control characters. A key's ancestors
 *   exist too. A section may repeat: values merge, a later one wins.
 * - A value line is NAME=DATA, spaces allowed around '='. NAME is @ (the default value)
 *   or a quoted string. DATA is one of
 *     "text"        REG_SZ: the text plus a terminating NUL
 *     dword:N       REG_DWORD: 1 to 8 hex digits, stored little-endian
 *     hex:B,B,...   REG_BINARY
 *     hex(T):B,...  type T (hex digits), the raw bytes
 *   B is two hex digits. After "hex:" or a comma, a backslash at the end of the line
 *   continues the list on the next line.
 * - In quoted strings \\ is a backslash, \" a quote, \n a line feed and \r a carriage
 *   return; tabs may stand as they are; other escapes and control characters are errors.
 * The writer produces exactly this form; REG_SZ data that a quoted string cannot carry
 * (no NUL at the end, a NUL inside, other control characters) is written as hex(1).
 */
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/hive.h"

namespace platform::registry {

struct HiveParseResult {
  std::optional<Hive> hive;  // empty when the text was rejected
  std::size_t errorLine = 0;
  std::string error;
};

HiveParseResult ParseHive(std::string_view text, std::string_view rootName);
std::string FormatHive(const Hive& hive, std::string_view rootName);

}  // namespace platform::registry
