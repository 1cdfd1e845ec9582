// One JSON object on one line, built member by member, for the command tool's --json output.
// Text is written as JSON strings: quotes, backslashes and control characters escaped, valid
// UTF-8 kept, and each byte that is not part of valid UTF-8 (a file name in another encoding)
// written as the character of the same number, so that the line always parses.
#pragma once

#include <cstdint>
#include <string>

std::string JsonString(const std::string& text);

class JsonObject {
 public:
  JsonObject& Text(const std::string& name, const std::string& value);
  JsonObject& Number(const std::string& name, std::int64_t value);
  JsonObject& Flag(const std::string& name, bool value);
  JsonObject& Null(const std::string& name);
  // The object: "{...}".
  std::string Done() const { return "{" + members_ + "}"; }

 private:
  JsonObject& Member(const std::string& name, const std::string& json);
  std::string members_;
};
