// Reads the text form of a hive (grammar in hive_text.h), strictly: the first fault
// rejects the whole text, with its line number and a short reason.
#include <cstdint>

#include "platform/registry/hive_text.h"

namespace platform::registry {
namespace {

constexpr std::string_view kHeader = "REGEDIT4";
// Skipped only at the very start of the text; Run does this once, before it looks for the header
// line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view Trim(std::string_view text) {
  text = TrimLeft(text);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Advances the caller's view only on a match. A failed try leaves it as it was, so ParseData can
// test one prefix after another on the same text.
bool ConsumePrefix(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}

bool ConsumePrefixIgnoringCase(std::string_view& text, std::string_view prefix) {
  if (text.size() < prefix.size() || FoldCase(text.substr(0, prefix.size())) != FoldCase(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 1 to 8 hex digits and nothing else.
bool ParseHexNumber(std::string_view digits, DWORD& number) {
  // Eight digits fill 32 bits, so this limit keeps the shift below from pushing leading digits
  // out. "1f" builds up as 0, 1, 0x1f.
  if (digits.empty() || digits.size() > 8) return false;
  number = 0;
  for (char c : digits) {
    int digit = HexDigit(c);
    if (digit < 0) return false;
    number = (number << 4) | static_cast<DWORD>(digit);
  }
  return true;
}

// Reads the text in one pass: Run hands each line to ParseSection or ParseValueLine, which fill
// `hive_`, and ParseByteList may pull further lines itself. A member parser that returns false has
// already recorded the fault through Fail, so its callers just pass the false on. The views point
// into the caller's text and root name, which must outlive the object. Run moves `hive_` out, so
// an object serves for one run.
class HiveParser {
 public:
  HiveParser(std::string_view text, std::string_view rootName) : rest_(text), root_(rootName) {}

  HiveParseResult Run() {
    // Tested before the byte order mark is skipped: a text holding nothing but the mark is not
    // empty, lacks its header and is rejected.
    if (rest_.empty()) {
      result_.hive.emplace();
      return result_;
    }
    ConsumePrefix(rest_, kByteOrderMark);
    std::string_view line;
    if (!NextLine(line) || Trim(line) != kHeader) {
      Fail("the first line is not REGEDIT4");
      return result_;
    }
    while (NextLine(line)) {
      line = Trim(line);
      // Comments are dropped here and never reach the hive, so FormatHive cannot write them back.
      if (line.empty() || line.front() == ';') continue;
      bool parsed = line.front() == '[' ? ParseSection(line) : ParseValueLine(line);
      if (!parsed) return result_;
    }
    // The hive is handed over only once the last line has passed, so a rejected text leaves
    // `result_.hive` empty rather than half filled.
    result_.hive.emplace(std::move(hive_));
    return result_;
  }

 private:
  // The next physical line without its line end; false at the end of the text.
  bool NextLine(std::string_view& line) {
    if (rest_.empty()) return false;
    // Without a line feed `end` is npos and the line is all that is left, so the last line needs
    // no line end.
    std::size_t end = rest_.find('\n');
    line = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Counted here, so lines that ParseByteList pulls in count too and Fail names the physical
    // line where reading stopped.
    ++lineNumber_;
    return true;
  }

  bool Fail(std::string reason) {
    result_.errorLine = lineNumber_;
    result_.error = std::move(reason);
    return false;
  }

  bool ParseSection(std::string_view line) {
    if (line.back() != ']') return Fail("a section line must end with ']'");
    std::string_view name = line.substr(1, line.size() - 2);
    if (name.substr(0, 1) == "-") return Fail("key deletions have no place in a hive file");
    if (!ConsumePrefixIgnoringCase(name, root_)) return Fail("section outside " + std::string(root_));
    // After the root name comes either nothing or a backslash and a path. Requiring the backslash
    // refuses "[HKEY_CURRENT_USERS]", which merely begins with the root name; the second emptiness
    // test refuses "[HKEY_CURRENT_USER\]".
    if (!name.empty() && (!ConsumePrefix(name, "\\") || name.empty() || !IsValidKeyPath(name))) {
      return Fail("invalid key path");
    }
    // Added at once, so a section without value lines still leaves its key in the hive.
    hive_.AddKey(name);
    section_ = name;
    inSection_ = true;
    return true;
  }

  bool ParseValueLine(std::string_view line) {
    if (!inSection_) return Fail("a value before the first section");
    std::string name;
    if (line.front() == '"') {
      if (!ParseQuoted(line, name)) return false;
    } else if (!ConsumePrefix(line, "@")) {
      // Reached for lines that begin with neither a quote nor '@'. After '@' the name stays empty,
      // which is how the default value is stored.
      return Fail("expected a section, a value or a comment");
    }
    line = TrimLeft(line);
    if (!ConsumePrefix(line, "=")) return Fail("expected '=' after the value name");
    RegistryValue value;
    if (!ParseData(TrimLeft(line), value)) return false;
    hive_.SetValue(section_, name, std::move(value));
    return true;
  }

  // `cursor` starts at the opening quote and ends behind the closing one.
  bool ParseQuoted(std::string_view& cursor, std::string& text) {
    cursor.remove_prefix(1);
    while (!cursor.empty()) {
      char c = cursor.front();
      cursor.remove_prefix(1);
      if (c == '"') return true;
      // The escaped character is consumed together with its backslash, so an escaped quote cannot
      // end the string: a\"b" yields a"b.
      if (c == '\\') {
        if (cursor.empty()) break;
        char escaped = cursor.front();
        cursor.remove_prefix(1);
        switch (escaped) {
          case '\\': text += '\\'; break;
          case '"': text += '"'; break;
          case 'n': text += '\n'; break;
          case 'r': text += '\r'; break;
          default: return Fail(std::string("unknown escape \\") + escaped);
        }
      } else if (IsControlCharacter(c) && c != '\t') {
        return Fail("control character in a string");
      } else {
        text += c;
      }
    }
    return Fail("unterminated string");
  }

  bool ParseData(std::string_view data, RegistryValue& value) {
    if (data.substr(0, 1) == "\"") {
      std::string text;
      if (!ParseQuoted(data, text)) return false;
      // Run has already trimmed the end of the line, so anything left here is real text, not
      // blanks.
      if (!data.empty()) return Fail("text after the closing quote");
      value.type = REG_SZ;
      value.data.assign(text.begin(), text.end());
      // The quoted form leaves the NUL out, so it is added back here: "ab" becomes the bytes 61 62
      // 00.
      value.data.push_back(0);
      return true;
    }
    if (ConsumePrefixIgnoringCase(data, "dword:")) return ParseDword(data, value);
    if (ConsumePrefixIgnoringCase(data, "hex:")) {
      value.type = REG_BINARY;
      return ParseByteList(data, value.data);
    }
    if (ConsumePrefixIgnoringCase(data, "hex(")) {
      // The type number is kept as given and the bytes as listed: hex(4) is not checked for a
      // length of four.
      std::size_t close = data.find("):");
      if (close == std::string_view::npos || !ParseHexNumber(data.substr(0, close), value.type)) {
        return Fail("expected hex(type):");
      }
      return ParseByteList(data.substr(close + 2), value.data);
    }
    if (data == "-") return Fail("value deletions have no place in a hive file");
    return Fail("unknown kind of value data");
  }

  bool ParseDword(std::string_view digits, RegistryValue& value) {
    DWORD number = 0;
    if (!ParseHexNumber(digits, number)) return Fail("dword: takes 1 to 8 hex digits");
    value.type = REG_DWORD;
    // Lowest byte first, so dword:0000000a is stored as 0a 00 00 00 on any machine.
    for (int shift = 0; shift < 32; shift += 8) value.data.push_back(static_cast<BYTE>(number >> shift));
    return true;
  }

  // Comma-separated bytes of two hex digits; after the colon or a comma, a lone backslash
  // at the end of the line continues the list on the next line.
  bool ParseByteList(std::string_view cursor, std::vector<BYTE>& bytes) {
    // True while a byte may come next: at the start and after a comma. "01,02" takes 01 (false),
    // the comma (true), then 02 (false) and ends well.
    bool afterSeparator = true;
    bool continued = false;
    for (;;) {
      cursor = TrimLeft(cursor);
      if (cursor.empty()) {
        // "hex:" with nothing after it is a valid empty value, but a list that ends after a comma
        // or a continuation is cut short. A blank line inside a continued list therefore fails as
        // well.
        if (afterSeparator && (continued || !bytes.empty())) return Fail("expected a byte after ','");
        return true;
      }
      if (cursor == "\\") {
        if (!afterSeparator) return Fail("a continuation must follow ',' or ':'");
        std::string_view next;
        if (!NextLine(next)) return Fail("the text ends inside a continued value");
        cursor = Trim(next);
        continued = true;
        continue;
      }
      if (!afterSeparator) {
        if (!ConsumePrefix(cursor, ",")) return Fail("expected ',' between bytes");
        afterSeparator = true;
        continue;
      }
      int high = HexDigit(cursor.front());
      int low = cursor.size() > 1 ? HexDigit(cursor[1]) : -1;
      if (high < 0 || low < 0) return Fail("expected a byte of two hex digits");
      bytes.push_back(static_cast<BYTE>(high << 4 | low));
      cursor.remove_prefix(2);
      afterSeparator = false;
    }
  }

  std::string_view rest_;
  std::string_view root_;
  std::size_t lineNumber_ = 0;
  bool inSection_ = false;
  std::string section_;
  Hive hive_;
  HiveParseResult result_;
};

}  // namespace

HiveParseResult ParseHive(std::string_view text, std::string_view rootName) {
  return HiveParser(text, rootName).Run();
}

}  // namespace platform::registry
