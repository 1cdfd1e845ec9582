// Where the help pages are found: beside the program (a build folder keeps them in "help" next
// to the program file) or, for an installed program in <prefix>/bin, in the installation's
// shared data, <prefix>/share/vellora/help.
#pragma once

#include <string>

// The help pages' start page for the program file `programFile` (an absolute path): the first
// of <folder>/help/index.html and <folder>/../share/vellora/help/index.html (written without
// the "..") that exists, where <folder> holds the program. When neither does, the one beside
// the program, so that a report names the place a build keeps them.
std::string HelpStartPage(const std::string& programFile);
