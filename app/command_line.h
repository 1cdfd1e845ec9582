// The program's command line: the show takes no arguments; --help and --version answer and end
// the program, anything else is a usage error.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

inline constexpr int kUsageErrorStatus = 2;

// Answers nothing when the show should start (no arguments). Else the first argument decides:
// --help (-h) and --version (-V) print to `out` and answer 0; anything else prints what was
// wrong and the usage to `error` and answers kUsageErrorStatus.
std::optional<int> AnswerCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                     std::ostream& error);
