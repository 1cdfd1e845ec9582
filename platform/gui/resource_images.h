// Internal: the program's icon and cursor resources as toolkit images.
#pragma once

// The platform's names first: the toolkit's headers define TRUE and FALSE as macros.
#include "platform/wintypes.h"
#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/icon.h>
#include <wx/iconbndl.h>
#include <wx/image.h>

#include "platform/user/resources.h"

namespace platform::gui {

wxImage ImageOf(const platform::user::ArgbImage& picture);
// The icon at every size it offers; empty when there is no such icon.
wxIconBundle IconBundleOf(UINT iconResource);
wxBitmap IconBitmapOf(UINT iconResource, int size);
// The cursor resource with its hot spot; the standard arrow when there is none.
wxCursor CursorOf(UINT cursorResource);

}  // namespace platform::gui
