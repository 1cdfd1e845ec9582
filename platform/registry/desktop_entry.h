// Internal: autostart entries in the Desktop Entry format. An entry written here starts one
// program, given by its path: Exec holds the path as one quoted argument, with no field
// codes, so spaces and shell characters in the path reach nobody's shell and '%' stays '%'.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

// Escapes for a string value of the format: \\, \n, \t, \r, and \s for a leading space.
std::string EscapeDesktopString(std::string_view text);
std::string UnescapeDesktopString(std::string_view text);

// One argument of an Exec command line: double-quoted, with ", `, $ and \ escaped by a
// backslash and % doubled.
std::string QuoteExecArgument(std::string_view argument);
// Splits an Exec command line (string escapes already undone) into its arguments. Field
// codes stay in their argument as written and set `hasFieldCodes`. Empty on an unterminated
// quote.
std::optional<std::vector<std::string>> SplitExecArguments(std::string_view exec, bool& hasFieldCodes);

// The whole entry that starts `program` at log-in, shown as `name`.
std::string FormatAutostartEntry(std::string_view name, std::string_view program);
// What an entry starts: the program path when Exec names one program alone, else the Exec
// command line as written. Empty when the text is not an application entry that starts
// anything, or when it is hidden.
std::optional<std::string> CommandOfAutostartEntry(std::string_view text);

}  // namespace platform::registry
