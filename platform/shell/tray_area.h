// Internal: the notification area's icons live as long as the shell that shows them.
#pragma once

namespace platform::shell {
// Drops every icon (the shell that showed them has ended).
void ForgetTrayIcons();
}  // namespace platform::shell
