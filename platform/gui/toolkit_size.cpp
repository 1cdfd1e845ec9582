// The toolkit's minimum sizes. Below them GTK measures its parts with negative room and says
// so on standard error ("for_size smaller than min-size", "gtk_box_gadget_distribute").
// The platform's names first: the toolkit's headers define TRUE and FALSE as macros.
#include "platform/wintypes.h"
#include "platform/gui/toolkit_size.h"

#include <wx/window.h>

#include <algorithm>

// GTK after the platform: its TRUE and FALSE are macros.
#include <gtk/gtk.h>

namespace platform::gui {
namespace {

GtkWidget* GtkOf(wxWindow* widget) { return widget ? static_cast<GtkWidget*>(widget->GetHandle()) : nullptr; }

}  // namespace

wxSize ToolkitMinimum(wxWindow* widget) {
  GtkWidget* gtk = GtkOf(widget);
  if (!gtk) return wxSize(0, 0);
  int width = 0;
  gtk_widget_get_preferred_width(gtk, &width, nullptr);
  int height = 0;
  gtk_widget_get_preferred_height_for_width(gtk, width, &height, nullptr);
  return wxSize(width, height);
}

wxRect AtLeastMinimum(wxWindow* widget, const wxRect& place) {
  GtkWidget* gtk = GtkOf(widget);
  if (!gtk) return place;
  int minimumWidth = 0;
  gtk_widget_get_preferred_width(gtk, &minimumWidth, nullptr);
  wxRect grown = place;
  grown.width = std::max(place.width, minimumWidth);
  // The height a widget needs can depend on its width (text that wraps): asked for the width
  // it gets.
  int minimumHeight = 0;
  gtk_widget_get_preferred_height_for_width(gtk, grown.width, &minimumHeight, nullptr);
  if (minimumHeight > place.height) {
    grown.height = minimumHeight;
    grown.y = place.y - (minimumHeight - place.height) / 2;
  }
  return grown;
}

}  // namespace platform::gui
