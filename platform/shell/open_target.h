// Opening a web address or a "mailto:" link with the desktop's own program. On the virtual
// desktop (the default) the request is only recorded; a real desktop installs an opener that
// starts the desktop's program with an argument vector, never through a shell.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::shell {

using TargetOpener = std::function<bool(const std::string& target)>;
// Installs the opener; an empty one brings back the recording one.
void SetTargetOpener(TargetOpener opener);
// Answers whether the opener took the request (failures are the caller's to ignore).
bool OpenTarget(const std::string& target);
// The desktop's opener: "xdg-open <target>" started as a new process, not awaited.
bool OpenWithDesktopProgram(const std::string& target);
// What the recording opener was asked, and forgetting it.
std::vector<std::string> OpenedTargets();
void ClearOpenedTargets();

}  // namespace platform::shell
