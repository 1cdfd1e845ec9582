// Dialogs built from their templates: the caption, the size in dialog units converted to
// pixels with the dialog font's base units, and every control at its place with its text,
// style and list items. The virtual desktop uses fixed base units; a realisation with real
// fonts measures them.
#pragma once

#include "platform/user/resources.h"

namespace platform::user {

// Pixels of four horizontal and eight vertical dialog units: the dialog font's average
// character width and its height.
struct DialogBaseUnits {
  int x = 6;
  int y = 13;
};

RECT DialogUnitsToPixels(const RECT& units, DialogBaseUnits base);
// Builds `dialog` from template `templateId`. A top-level dialog gets the template's size and
// is centred on the screen; a child dialog gets its size at its parent's origin. False when
// there is no such template or a control cannot be made.
bool BuildDialogFromTemplate(HWND dialog, UINT templateId, DialogBaseUnits base);
// Installs the builder of the virtual desktop (fixed base units, the controls alone).
void InstallTemplateDialogBuilder();

}  // namespace platform::user
