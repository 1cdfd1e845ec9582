// vellora-ctl: drives a running show from the terminal or a key binding, and reads and writes
// the settings when no show runs.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs one command line (without the program name). Answers the exit status: 0 done, 1 a
// wrong argument, 2 no show is running (or it did not take the command), 3 "status" found no
// show.
int RunCtl(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& error);
