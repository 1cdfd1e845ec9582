/*
 * Turns name and value pairs into one line of text and back. EncodeFields escapes each name and
 * value before joining them, so the '=' and '&' it adds are the only bare ones. DecodeFields can
 * therefore cut at those marks first and unescape the pieces afterwards, and one bad piece refuses
 * the whole word. Order and duplicate names are kept.
 */
#include "platform/user/message_fields.h"

#include <cstdio>

namespace platform::user {
namespace {

bool KeptAsIs(unsigned char c) { return c > ' ' && c < 0x7F && c != '%' && c != '&' && c != '=' && c != '+'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string EscapeFieldText(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  // The unsigned type matters: byte 0xE9 must print as %E9, while a negative char would be widened
  // to eight digits and cut short by the buffer.
  for (unsigned char c : text) {
    if (KeptAsIs(c)) {
      escaped += static_cast<char>(c);
      continue;
    }
    char code[4];
    std::snprintf(code, sizeof code, "%%%02X", c);
    escaped += code;
  }
  return escaped;
}

std::optional<std::string> UnescapeFieldText(const std::string& text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      plain += text[i];
      continue;
    }
    // Both digits must lie inside the text: "%41" gives 'A', while "%4" leaves -1 and is refused.
    const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
    if (high < 0 || low < 0) return std::nullopt;
    plain += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return plain;
}

std::string EncodeFields(const MessageFields& fields) {
  std::string word;
  for (const auto& [name, value] : fields) {
    if (!word.empty()) word += '&';
    word += EscapeFieldText(name) + "=" + EscapeFieldText(value);
  }
  return word;
}

std::optional<MessageFields> DecodeFields(const std::string& word) {
  MessageFields fields;
  std::size_t start = 0;
  while (start < word.size()) {
    std::size_t end = word.find('&', start);
    if (end == std::string::npos) end = word.size();
    const std::string part = word.substr(start, end - start);
    const std::size_t equals = part.find('=');
    if (equals == std::string::npos) return std::nullopt;
    std::optional<std::string> name = UnescapeFieldText(part.substr(0, equals));
    std::optional<std::string> value = UnescapeFieldText(part.substr(equals + 1));
    if (!name || !value) return std::nullopt;
    fields.emplace_back(std::move(*name), std::move(*value));
    // A final '&' ends the loop without adding a field, but an empty part before another '&' has
    // no '=' and fails.
    start = end + 1;
  }
  return fields;
}

std::optional<std::string> FieldValue(const MessageFields& fields, const std::string& name) {
  for (const auto& [key, value] : fields) {
    if (key == name) return value;
  }
  return std::nullopt;
}

}  // namespace platform::user
