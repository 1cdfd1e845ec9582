// The program's resources as the window system knows them: dialog templates (controls with
// class, text, id, place in dialog units and style), menus, icons and cursors, each under its
// number. The program registers its own resources at start; the dialog builders (virtual
// controls, GUI realisation) and LoadIcon/LoadMenu find them here by number.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/user/user.h"

namespace platform::user {

// One control of a dialog template. Places and sizes are dialog units.
struct DialogItemTemplate {
  LPCSTR className;  // "Button", "Edit", "Static", "ListBox", "ComboBox", "msctls_updown32", ...
  LPCSTR text;       // caption; for a static icon the icon's number as "#128"
  int id;            // -1 for controls nobody addresses
  short x, y, cx, cy;
  DWORD style;                   // WS_CHILD | WS_VISIBLE are implied
  std::span<LPCSTR const> items;  // the strings of a drop-down list, in order
};

struct DialogTemplate {
  UINT id;
  DWORD style;
  LPCSTR caption;  // null: no caption
  LPCSTR fontName;
  int fontPointSize;
  short cx, cy;  // dialog units
  std::span<const DialogItemTemplate> items;
};

// One entry of a pop-up menu; a separator has id 0 and no text.
struct MenuItemTemplate {
  UINT id;
  LPCSTR text;
};
struct MenuTemplate {
  UINT id;
  std::span<const MenuItemTemplate> popup;  // the menu's first pop-up
};

// A picture as 0xAARRGGBB words, row by row from the top.
struct ArgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// An icon draws itself at any of its sizes (pixels, square).
struct IconResource {
  UINT id;
  std::span<const int> sizes;
  std::function<ArgbImage(int size)> draw;
};

struct CursorResource {
  UINT id;
  std::function<ArgbImage()> draw;
  POINT hotSpot;
};

// Registration replaces an earlier resource of the same number.
void RegisterDialogTemplate(const DialogTemplate& dialog);
void RegisterMenuTemplate(const MenuTemplate& menu);
void RegisterIconResource(IconResource icon);
void RegisterCursorResource(CursorResource cursor);

// Null when no resource has that number. Registered resources live to the end of the process.
const DialogTemplate* FindDialogTemplate(UINT id);
const MenuTemplate* FindMenuTemplate(UINT id);
const IconResource* FindIconResource(UINT id);
const CursorResource* FindCursorResource(UINT id);

}  // namespace platform::user

// Icon and cursor handles stand for their resource numbers.
HICON LoadIcon(HINSTANCE instance, UINT id);
HCURSOR LoadCursor(HINSTANCE instance, UINT id);
UINT IconResourceId(HICON icon);
UINT CursorResourceId(HCURSOR cursor);
