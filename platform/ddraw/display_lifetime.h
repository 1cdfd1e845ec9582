// The display emulation's life in the process, for the platform's owner.
#pragma once

namespace platform::ddraw {

// Builds the emulated display adapter on the installed desktop backend and starts its presenter.
void StartDisplayEmulation();
// Ends the presenter thread and stops following the desktop; nothing is presented afterwards.
void StopDisplayEmulation();

}  // namespace platform::ddraw
