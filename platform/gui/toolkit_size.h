// Internal: the toolkit's smallest size for a widget, and places that respect it.
#pragma once

#include <wx/gdicmn.h>

class wxWindow;

namespace platform::gui {

// The smallest size the toolkit lays the widget out at (GTK's minimum request).
wxSize ToolkitMinimum(wxWindow* widget);
// `place` grown to the widget's minimum where it is smaller: wider to the right, taller
// about its middle, so a line of text stays where the template has it.
wxRect AtLeastMinimum(wxWindow* widget, const wxRect& place);

}  // namespace platform::gui
