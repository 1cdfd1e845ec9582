// Opening a connection to the display server and starting the GUI toolkit happen one at a time.
// The toolkit grabs the server while it starts and, holding the grab, waits for the X library's
// process-wide lock; a connection opened on another thread holds that lock while it waits for the
// server's greeting, which a grabbed server never sends. Both hold this lock, so neither waits
// for the other inside the X library.
#pragma once

#include <mutex>

namespace platform::desktop {

std::mutex& DisplayOpeningLock();

}  // namespace platform::desktop
