/*
 * Writes strings as JSON literals and builds a one-line object out of them. Each typed adder turns
 * its value into JSON text and hands it to one shared appender, which escapes the name and sets
 * the comma; the braces come only when the finished text is asked for. Members keep the order of
 * the calls, and a name added twice appears twice.
 */
#include "ctl/json_text.h"

#include <cstdio>

namespace {

// The length of the valid UTF-8 sequence at `at`, 0 when the byte there starts none.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    code = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    code = first & 0x0F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    code = first & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as invalid; without this check the loop below
  // would read past the end.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // No overlong forms, no surrogates, nothing past U+10FFFF.
  const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // The table is indexed by length: E0 80 80 decodes to 0, below the 0x800 that three bytes must
  // reach, and is refused.
  if (code < smallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

std::string Escaped(unsigned char byte) {
  char code[8];
  std::snprintf(code, sizeof code, "\\u%04x", byte);
  return code;
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = Utf8Length(text, i);
      if (length == 0) {
        json += Escaped(c);
        ++i;
      } else {
        json.append(text, i, length);
        i += length;
      }
      continue;
    }
    if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      json += Escaped(c);
    } else {
      json += static_cast<char>(c);
    }
    ++i;
  }
  return json + "\"";
}

// `json` goes in as it is, so it must already be JSON text; only the name is escaped here.
JsonObject& JsonObject::Member(const std::string& name, const std::string& json) {
  if (!members_.empty()) members_ += ",";
  members_ += JsonString(name) + ":" + json;
  return *this;
}

JsonObject& JsonObject::Text(const std::string& name, const std::string& value) { return Member(name, JsonString(value)); }
JsonObject& JsonObject::Number(const std::string& name, std::int64_t value) { return Member(name, std::to_string(value)); }
JsonObject& JsonObject::Flag(const std::string& name, bool value) { return Member(name, value ? "true" : "false"); }
JsonObject& JsonObject::Null(const std::string& name) { return Member(name, "null"); }
