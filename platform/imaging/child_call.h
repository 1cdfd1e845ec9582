// Runs work that a library may never finish in a child process of its own, so that it can be
// ended: libwmf can spin inside one drawing call, where it never asks whether to go on. The
// child gets `cpuSeconds` of processor time (then the kernel ends it) and the parent waits at
// most three times as long in real time (then it ends the child itself).
#pragma once

#include <functional>
#include <string>

namespace platform::imaging {

enum class ChildOutcome {
  Done,      // the work returned true; `output` holds what it wrote
  Failed,    // the work returned false; `output` holds its reason
  TooLong,   // ended for its time
  Crashed,   // the child died otherwise (a fault in the library), or sent more than was asked
  NotRun,    // no child could be started
};

// `work` runs in the child, writing its result (or its reason for failing) into the string it
// is given; at most `outputLimit` bytes come back.
ChildOutcome RunInChild(const std::function<bool(std::string&)>& work, double cpuSeconds, std::size_t outputLimit,
                        std::string& output);

}  // namespace platform::imaging
