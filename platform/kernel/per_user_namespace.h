// The namespace of every per-user name (named mutexes, sockets, messages of other processes):
// "vellora-<uid>", followed by "-<16 hex digits>" standing for the path of $XDG_RUNTIME_DIR when
// that is set. The processes of one session share it; a process given a private
// $XDG_RUNTIME_DIR (each test program) has a namespace of its own, so a test run never meets a
// running copy of the program or another test run.
#pragma once

#include <string>

namespace platform::kernel {

std::string PerUserNamespace();

}  // namespace platform::kernel
