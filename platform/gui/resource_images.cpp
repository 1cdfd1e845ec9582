// The platform's names first: the toolkit's headers define TRUE and FALSE as macros.
#include "platform/wintypes.h"
#include "platform/gui/resource_images.h"

namespace platform::gui {

// Converts the program's drawn ARGB pictures into toolkit images, icons and cursors. The icon and
// cursor functions look up a resource, draw it and pass the pixels through ImageOf; a missing
// resource gives an empty bundle, an empty bitmap or the arrow.
wxImage ImageOf(const platform::user::ArgbImage& picture) {
  wxImage image(picture.width, picture.height);
  image.InitAlpha();
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // Rows lie one after another without padding; widening y first keeps the product out of int
      // arithmetic.
      const std::uint32_t pixel = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
      // Alpha is the top byte, then red, green and blue: 0x80FF0000 is red 255 at alpha 128.
      image.SetRGB(x, y, static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                   static_cast<unsigned char>(pixel));
      image.SetAlpha(x, y, static_cast<unsigned char>(pixel >> 24));
    }
  }
  return image;
}

wxIconBundle IconBundleOf(UINT iconResource) {
  wxIconBundle bundle;
  const platform::user::IconResource* icon = platform::user::FindIconResource(iconResource);
  if (!icon) return bundle;
  for (int size : icon->sizes) {
    wxIcon sized;
    sized.CopyFromBitmap(wxBitmap(ImageOf(icon->draw(size))));
    bundle.AddIcon(sized);
  }
  return bundle;
}

wxBitmap IconBitmapOf(UINT iconResource, int size) {
  const platform::user::IconResource* icon = platform::user::FindIconResource(iconResource);
  if (!icon) return wxBitmap();
  return wxBitmap(ImageOf(icon->draw(size)));
}

wxCursor CursorOf(UINT cursorResource) {
  const platform::user::CursorResource* cursor = platform::user::FindCursorResource(cursorResource);
  if (!cursor) return wxCursor(wxCURSOR_ARROW);
  wxImage image = ImageOf(cursor->draw());
  // The hot spot travels as image options, so it must be set before the cursor is built from the
  // image.
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, cursor->hotSpot.x);
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, cursor->hotSpot.y);
  return wxCursor(image);
}

}  // namespace platform::gui
