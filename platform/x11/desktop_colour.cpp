/*
 * Finds the desktop colour by sampling the root window, and keeps it in the registry for starts
 * when sampling is not possible. A read first rules out a published wallpaper and a compositing
 * manager, then lists the windows in the way and compares small blocks on a grid between them. One
 * doubtful block ends the read with no colour. DesktopColourAtStart ties this together: a good
 * read is stored and returned, else the stored colour or the fallback is used.
 */
#include "platform/x11/desktop_colour.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/x11/pixel_packer.h"

namespace platform::x11 {
namespace {

constexpr const char* kColoursKey = "Control Panel\\Colors";
constexpr const char* kBackgroundValue = "Background";
constexpr int kSample = 3;  // a kSample x kSample block must be one colour
constexpr int kGrid = 5;    // places looked at: kGrid x kGrid over the screen

// Asks for one unit of the property in whatever type it has. The type stays None when the property
// does not exist; its value is not looked at, so an id left by a program that has ended counts as
// well.
bool PropertyPresent(XConnection& connection, const char* name) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  const bool present = XGetWindowProperty(connection.display(), connection.root(), connection.Intern(name), 0, 1,
                                          False, AnyPropertyType, &type, &format, &count, &remaining,
                                          &data) == Success &&
                       type != None;
  if (data) XFree(data);
  return present;
}

// A wallpaper is (or was) published on the root, by another program or by a run of ours.
bool WallpaperPublished(XConnection& connection) {
  return PropertyPresent(connection, "_XROOTPMAP_ID") || PropertyPresent(connection, "ESETROOT_PMAP_ID") ||
         PropertyPresent(connection, "_VELLORA_ROOTPMAP_ID");
}

// Under a compositing manager the screen shows the manager's picture of the desktop (a grey
// of its own where no wallpaper is published), never the root's background.
bool CompositingManagerRuns(XConnection& connection) {
  // The selection is named by screen: _NET_WM_CM_S0 for screen 0.
  const std::string selection = "_NET_WM_CM_S" + std::to_string(connection.screen());
  return XGetSelectionOwner(connection.display(), connection.Intern(selection.c_str())) != None;
}

std::vector<RECT> ViewableWindows(XConnection& connection) {
  std::vector<RECT> areas;
  Window rootReturn = None, parent = None;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(connection.display(), connection.root(), &rootReturn, &parent, &children, &count)) return areas;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    // A window that is not viewable hides nothing, and an input-only window has no pixels, so
    // neither counts as covering the root.
    if (XGetWindowAttributes(connection.display(), children[i], &a) && a.map_state == IsViewable &&
        a.c_class == InputOutput) {
      // The position is the border's outer corner but the width leaves the border out: x 10, width
      // 100 and border 2 give a right edge of 114.
      areas.push_back(RECT{a.x, a.y, a.x + a.width + 2 * a.border_width, a.y + a.height + 2 * a.border_width});
    }
  }
  if (children) XFree(children);
  return areas;
}

// True when the block whose top left corner is x, y overlaps a window. The edges are half open:
// for x 100 the block fills columns 100 to 102, so a window starting at 103 does not cover it.
bool Covered(const std::vector<RECT>& windows, int x, int y) {
  for (const RECT& r : windows) {
    if (x + kSample > r.left && x < r.right && y + kSample > r.top && y < r.bottom) return true;
  }
  return false;
}

std::optional<std::uint32_t> UniformColourAt(XConnection& connection, int x, int y) {
  // An image of the root also holds the pixels of windows lying over it, so the caller must leave
  // out covered places first.
  XImage* image = XGetImage(connection.display(), connection.root(), x, y, kSample, kSample, AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  const PixelLayout layout = PixelLayout::FromMasks(image->red_mask, image->green_mask, image->blue_mask,
                                                    image->bits_per_pixel, image->byte_order == MSBFirst);
  // Raw pixels are enough to tell whether the block is uniform; only the one result is unpacked
  // into a colour.
  const unsigned long first = XGetPixel(image, 0, 0);
  bool uniform = true;
  for (int dy = 0; dy < kSample; ++dy) {
    for (int dx = 0; dx < kSample; ++dx) uniform = uniform && XGetPixel(image, dx, dy) == first;
  }
  XDestroyImage(image);
  if (!uniform || !layout.Supported()) return std::nullopt;
  return layout.Unpack(static_cast<std::uint32_t>(first));
}

}  // namespace

std::optional<COLORREF> ReadPlainRootColour(XConnection& connection) {
  if (WallpaperPublished(connection) || CompositingManagerRuns(connection)) return std::nullopt;
  const int width = DisplayWidth(connection.display(), connection.screen());
  const int height = DisplayHeight(connection.display(), connection.screen());
  if (width < 2 * kSample || height < 2 * kSample) return std::nullopt;
  const std::vector<RECT> windows = ViewableWindows(connection);
  // A plain background is one colour everywhere: every uncovered place of a grid over the
  // whole screen must agree, so a picture set without being published is never taken for one.
  std::optional<std::uint32_t> found;
  for (int row = 0; row < kGrid; ++row) {
    for (int column = 0; column < kGrid; ++column) {
      // The blocks spread from one edge to the other, one pixel in. On a width of 1920 the columns
      // start at 1, 479, 958, 1437 and 1916; the last ends at 1918.
      const int x = 1 + column * (width - kSample - 2) / (kGrid - 1);
      const int y = 1 + row * (height - kSample - 2) / (kGrid - 1);
      if (Covered(windows, x, y)) continue;
      const auto colour = UniformColourAt(connection, x, y);
      if (!colour || (found && *found != *colour)) return std::nullopt;
      found = colour;
    }
  }
  // Windows covered every place, so nothing is known of the root's colour.
  if (!found) return std::nullopt;
  return FromXrgb(*found);
}

std::optional<COLORREF> ReadKeptDesktopColour() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kColoursKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  char text[64] = {};
  // The size offered is one less than the zeroed buffer, so a zero remains for sscanf to stop at
  // even if the stored text has none.
  DWORD size = sizeof text - 1;
  DWORD type = 0;
  const LONG result = RegQueryValueEx(key, kBackgroundValue, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  unsigned r = 0, g = 0, b = 0;
  char extra = 0;
  // The extra %c catches anything after the third number: "58 110 165" yields 3 and is taken, "58
  // 110 165 x" yields 4 and is refused. Parts above 255 are refused before they could be cut to a
  // byte.
  if (std::sscanf(text, "%u %u %u %c", &r, &g, &b, &extra) != 3 || r > 255 || g > 255 || b > 255) return std::nullopt;
  return RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
}

void KeepDesktopColour(COLORREF colour) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kColoursKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  const std::string text = std::to_string(GetRValue(colour)) + " " + std::to_string(GetGValue(colour)) + " " +
                           std::to_string(GetBValue(colour));
  // The size of a REG_SZ value counts its closing zero, hence the + 1.
  RegSetValueEx(key, kBackgroundValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
}

COLORREF DesktopColourAtStart(XConnection& connection) {
  // Storing each good read lets a later start under a wallpaper still find the user's colour. The
  // fallback is not stored, so it never passes for a colour that was read.
  if (auto read = ReadPlainRootColour(connection)) {
    KeepDesktopColour(*read);
    return *read;
  }
  return ReadKeptDesktopColour().value_or(kFallbackDesktopColour);
}

}  // namespace platform::x11
