// Named fields in one word, for the answers and arguments of the message socket:
// "name=value&name=value", every byte of a name or value that is not a printable ASCII
// character, and '%', '&', '=' and '+', written as %XX. Any text (a path with spaces, tabs or
// line ends) travels unchanged and the word stays one line without spaces.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::user {

using MessageFields = std::vector<std::pair<std::string, std::string>>;

std::string EscapeFieldText(const std::string& text);
// Empty optional for a '%' not followed by two hexadecimal digits.
std::optional<std::string> UnescapeFieldText(const std::string& text);

std::string EncodeFields(const MessageFields& fields);
// Empty optional for a malformed word (a part without '=', a bad escape). "" is no fields.
std::optional<MessageFields> DecodeFields(const std::string& word);
// The value of the first field called `name`, if any.
std::optional<std::string> FieldValue(const MessageFields& fields, const std::string& name);

}  // namespace platform::user
