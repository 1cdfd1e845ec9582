// The program's dialog templates, tray menu, icon and cursor, handed to the window system.
#pragma once

#include "platform/user/resources.h"
#include "res/resource_ids.h"

namespace res {

// Registers every resource below with the window system; safe to call more than once.
void RegisterProgramResources();

// The program's icon drawn at `size` × `size` pixels.
platform::user::ArgbImage DrawProgramIcon(int size);
// The pointing hand; its hot spot is the tip of the finger.
platform::user::ArgbImage DrawHandCursor();
constexpr POINT kHandCursorHotSpot{6, 0};
// The sizes in which the icon is offered.
inline constexpr int kProgramIconSizes[] = {16, 24, 32, 48, 64};

}  // namespace res
