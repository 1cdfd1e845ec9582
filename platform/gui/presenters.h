// Internal: the GUI's message boxes, folder chooser and link opener, installed in place of the
// virtual desktop's.
#pragma once

namespace platform::gui {

void InstallPresenters();
void RemovePresenters();

}  // namespace platform::gui
