// Writes the text form of a hive (grammar in hive_text.h): one section per key, values in
// name order, long byte lists wrapped below 80 columns.
#include <cstdio>

#include "platform/registry/hive_text.h"

namespace platform::registry {
namespace {

// Room for a byte and its comma is checked against this, and the continuation backslash comes on
// top, so a wrapped line ends at 77 characters at most unless the name alone is longer.
constexpr std::size_t kWrapColumn = 76;

// Escapes exactly the four characters for which the parser's ParseQuoted has an escape; everything
// else is copied as it is.
void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  out += '"';
}

void AppendHex(std::string& out, DWORD number, int digits) {
  char text[12];
  // `digits` is a minimum width, not a limit: type 0x1b written with one digit still gives "1b".
  std::snprintf(text, sizeof text, "%0*x", digits, static_cast<unsigned>(number));
  out += text;
}

// REG_SZ data a quoted string carries exactly: one NUL, at the end, and no control
// characters but tab, line feed and carriage return.
bool IsQuotableString(const std::vector<BYTE>& data) {
  // Empty data fails too, because reading a quoted string back always adds a NUL. The bytes 61 00
  // can be quoted; 61 00 62 00 cannot.
  if (data.empty() || data.back() != 0) return false;
  for (std::size_t i = 0; i + 1 < data.size(); ++i) {
    char c = static_cast<char>(data[i]);
    if (c == 0 || (IsControlCharacter(c) && c != '\t' && c != '\n' && c != '\r')) return false;
  }
  return true;
}

std::size_t CurrentColumn(const std::string& out) {
  std::size_t lineStart = out.rfind('\n');
  return lineStart == std::string::npos ? out.size() : out.size() - lineStart - 1;
}

void AppendByteList(std::string& out, const std::vector<BYTE>& bytes) {
  std::size_t column = CurrentColumn(out);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The break always falls behind a comma, the only place besides the colon where the parser
    // accepts a continuation. The first byte stays on the value's own line however long the name
    // is. Continuation lines start at column 2 and hold 24 bytes, since 2 + 24 * 3 = 74 leaves no
    // room for another three.
    if (i > 0 && column + 3 > kWrapColumn) {
      out += "\\\n  ";
      column = 2;
    }
    AppendHex(out, bytes[i], 2);
    column += 2;
    if (i + 1 < bytes.size()) {
      out += ',';
      ++column;
    }
  }
}

void AppendData(std::string& out, const RegistryValue& value) {
  if (value.type == REG_SZ && IsQuotableString(value.data)) {
    // The last byte is the NUL that the parser adds again, so it is left out.
    AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(value.data.data()), value.data.size() - 1));
  } else if (value.type == REG_DWORD && value.data.size() == 4) {
    DWORD number = static_cast<DWORD>(value.data[0]) | static_cast<DWORD>(value.data[1]) << 8 |
                   static_cast<DWORD>(value.data[2]) << 16 | static_cast<DWORD>(value.data[3]) << 24;
    out += "dword:";
    AppendHex(out, number, 8);
  } else {
    if (value.type == REG_BINARY) {
      out += "hex:";
    } else {
      out += "hex(";
      AppendHex(out, value.type, 1);
      out += "):";
    }
    AppendByteList(out, value.data);
  }
}

void AppendValueLine(std::string& out, const Hive::NamedValue& named) {
  if (named.name.empty()) {
    out += '@';
  } else {
    AppendQuoted(out, named.name);
  }
  out += '=';
  AppendData(out, named.value);
  out += '\n';
}

}  // namespace

std::string FormatHive(const Hive& hive, std::string_view rootName) {
  std::string out = "REGEDIT4\n";
  for (const auto& [foldedPath, key] : hive.Keys()) {
    // The root needs no section of its own unless it has values. Other keys are written even when
    // empty, or they would vanish on the next read.
    if (key.path.empty() && key.values.empty()) continue;
    out += "\n[";
    out += rootName;
    if (!key.path.empty()) {
      out += '\\';
      out += key.path;
    }
    out += "]\n";
    for (const auto& [foldedName, named] : key.values) AppendValueLine(out, named);
  }
  return out;
}

}  // namespace platform::registry
