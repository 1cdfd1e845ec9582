/*
 * Builds the text of an autostart entry from a program path and gets the command back out of such
 * a text. An Exec value carries two layers of escaping: the argument is quoted first, then the
 * string escapes go over the result. Reading takes them off in the reverse order, the string
 * escapes in ReadEntryKeys and the quotes in SplitExecArguments. The functions work on their
 * arguments alone and share no state.
 */
#include "platform/registry/desktop_entry.h"

namespace platform::registry {
namespace {

constexpr std::string_view kEntryGroup = "[Desktop Entry]";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A carriage return is dropped at the end only, so lines ending in CR LF read like those ending in
// LF.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

bool IsEscapedInQuotes(char c) { return c == '"' || c == '`' || c == '$' || c == '\\'; }

// The keys of the main group that say what an entry starts.
struct EntryKeys {
  std::string type;
  // Unset when there is no Exec line; CommandOfAutostartEntry turns down that and an empty value
  // alike.
  std::optional<std::string> exec;
  std::string hidden;
};

EntryKeys ReadEntryKeys(std::string_view text) {
  EntryKeys keys;
  bool inEntryGroup = false;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Keys count only under the main group; the header of another group switches them off until
      // the main one comes again.
      inEntryGroup = line == kEntryGroup;
      continue;
    }
    std::size_t equals = line.find('=');
    if (!inEntryGroup || equals == std::string_view::npos) continue;
    std::string_view key = Trim(line.substr(0, equals));
    std::string value = UnescapeDesktopString(Trim(line.substr(equals + 1)));
    // A key given twice keeps its last value.
    if (key == "Type") keys.type = value;
    if (key == "Exec") keys.exec = value;
    if (key == "Hidden") keys.hidden = value;
  }
  return keys;
}

}  // namespace

std::string EscapeDesktopString(std::string_view text) {
  std::string escaped;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '\\': escaped += "\\\\"; break;
      case '\n': escaped += "\\n"; break;
      case '\t': escaped += "\\t"; break;
      case '\r': escaped += "\\r"; break;
      // The reader trims blanks after '=' before it unescapes, so a bare leading space would be
      // lost.
      case ' ': escaped += i == 0 ? "\\s" : " "; break;
      default: escaped += text[i];
    }
  }
  return escaped;
}

std::string UnescapeDesktopString(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (text[i] != '\\' || next == '\0') {
      plain += text[i];
      continue;
    }
    switch (next) {
      case 's': plain += ' '; break;
      case 'n': plain += '\n'; break;
      case 't': plain += '\t'; break;
      case 'r': plain += '\r'; break;
      case '\\': plain += '\\'; break;
      default: plain += text.substr(i, 2);  // not an escape of this level
    }
    ++i;
  }
  return plain;
}

// The path a$b becomes "a\$b" here, and FormatAutostartEntry's string escapes then make it "a\\$b"
// in the file.
std::string QuoteExecArgument(std::string_view argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    if (IsEscapedInQuotes(c)) quoted += '\\';
    quoted += c;
    if (c == '%') quoted += '%';
  }
  quoted += '"';
  return quoted;
}

std::optional<std::vector<std::string>> SplitExecArguments(std::string_view exec, bool& hasFieldCodes) {
  std::vector<std::string> arguments;
  std::string current;
  bool inArgument = false;
  bool inQuotes = false;
  hasFieldCodes = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    char c = exec[i];
    char next = i + 1 < exec.size() ? exec[i + 1] : '\0';
    if (!inQuotes && (IsBlank(c) || c == '\n')) {
      if (inArgument) arguments.push_back(std::move(current));
      current.clear();
      inArgument = false;
      continue;
    }
    // Set before the character is examined, so that "" counts as an argument although it adds no
    // characters.
    inArgument = true;
    if (c == '"') {
      inQuotes = !inQuotes;
    } else if (inQuotes && c == '\\' && IsEscapedInQuotes(next)) {
      // Taking the escaped character here keeps an escaped quote from ending the quoted part.
      current += next;
      ++i;
    } else if (c == '%' && next == '%') {
      // A doubled percent sign is a literal one: 100%% gives 100% and leaves hasFieldCodes false.
      current += '%';
      ++i;
    } else {
      if (c == '%') hasFieldCodes = true;
      current += c;
    }
  }
  if (inQuotes) return std::nullopt;
  if (inArgument) arguments.push_back(std::move(current));
  return arguments;
}

std::string FormatAutostartEntry(std::string_view name, std::string_view program) {
  std::string entry = "[Desktop Entry]\nType=Application\n";
  entry += "Name=" + EscapeDesktopString(name) + "\n";
  entry += "Exec=" + EscapeDesktopString(QuoteExecArgument(program)) + "\n";
  return entry;
}

std::optional<std::string> CommandOfAutostartEntry(std::string_view text) {
  EntryKeys keys = ReadEntryKeys(text);
  if (keys.type != "Application" || keys.hidden == "true" || !keys.exec || keys.exec->empty()) return std::nullopt;
  bool hasFieldCodes = false;
  std::optional<std::vector<std::string>> arguments = SplitExecArguments(*keys.exec, hasFieldCodes);
  // Exec="/opt/my app" answers /opt/my app without quotes. /opt/app --tray has two arguments, so
  // it is answered as the whole Exec value, as is one with an open quote.
  if (arguments && arguments->size() == 1 && !hasFieldCodes) return arguments->front();
  return keys.exec;
}

}  // namespace platform::registry
