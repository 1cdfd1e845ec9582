// The user's runtime folder: where the processes of one session find each other (the named
// mutexes, the command socket, the desktop snapshot). It is $XDG_RUNTIME_DIR/vellora, or
// /tmp/vellora-<uid> without $XDG_RUNTIME_DIR. The processes of one session share it; a process
// given a private $XDG_RUNTIME_DIR (each test program) has a folder of its own, so a test run
// never meets a running copy of the program or another test run.
//
// /tmp is open to every user, so the folder is taken only when it is what this user made: a real
// folder (never a link), owned by the user, closed to everybody else. Files in it are reached
// through the open folder, never through its path again.
#pragma once

#include <string>

#include "platform/kernel/unique_fd.h"

namespace platform::kernel {

std::string RuntimeFolderPath();

// Makes the folder when it is missing (mode 0700) and opens it. A folder that is a link, not a
// folder, or another user's is refused: an invalid descriptor, the reason in `problem`, and the
// reason once on standard error. A folder of the user's that others may enter is closed to them.
UniqueFd OpenRuntimeFolder(std::string* problem = nullptr);

// Writes "<program>: <line>" on standard error the first time this line comes in the process.
void ReportOnce(const std::string& line);

}  // namespace platform::kernel
