// Dialogs made from templates.
#include "platform/user/template_dialogs.h"

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/system_params.h"

namespace platform::user {
namespace {

// Turns a registered dialog template into a sized dialog with its child controls. The installed
// builder finds the template by number; BuildDialogFromTemplate then sets caption, size and place
// before it creates the controls in template order. Template coordinates pass through Scale, which
// rounds to the nearest pixel: 7 horizontal units at base 6 give (42 + 2) / 4 = 11.
int Scale(int units, int base, int per) { return (units * base + per / 2) / per; }

bool MakeControl(HWND dialog, const DialogItemTemplate& item, DialogBaseUnits base) {
  // Both edges are converted before the size is taken, so controls that share an edge in units
  // also share it in pixels. With base 6, x 1 and cx 1 give the edges 2 and 3, one pixel wide.
  RECT place = DialogUnitsToPixels(RECT{item.x, item.y, item.x + item.cx, item.y + item.cy}, base);
  HWND control = CreateWindowEx(0, item.className, item.text, WS_CHILD | WS_VISIBLE | item.style, place.left,
                                place.top, place.right - place.left, place.bottom - place.top, dialog,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), nullptr, nullptr);
  if (!control) return false;
  for (LPCSTR text : item.items) SendMessage(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  return true;
}

}  // namespace

RECT DialogUnitsToPixels(const RECT& units, DialogBaseUnits base) {
  return RECT{Scale(units.left, base.x, 4), Scale(units.top, base.y, 8), Scale(units.right, base.x, 4),
              Scale(units.bottom, base.y, 8)};
}

bool BuildDialogFromTemplate(HWND dialog, UINT templateId, DialogBaseUnits base) {
  RegisterControlClasses();
  const DialogTemplate* layout = FindDialogTemplate(templateId);
  if (!layout) return false;
  if (layout->caption) SetWindowText(dialog, layout->caption);
  RECT size = DialogUnitsToPixels(RECT{0, 0, layout->cx, layout->cy}, base);
  const bool child = (GetWindowLong(dialog, GWL_STYLE) & WS_CHILD) != 0;
  int x = 0;
  int y = 0;
  if (!child) {
    x = (GetSystemMetrics(SM_CXSCREEN) - size.right) / 2;
    y = (GetSystemMetrics(SM_CYSCREEN) - size.bottom) / 2;
  }
  MoveWindow(dialog, x, y, size.right, size.bottom, FALSE);
  for (const DialogItemTemplate& item : layout->items) {
    // Stops at the first control that fails; those already created remain children of the dialog.
    if (!MakeControl(dialog, item, base)) return false;
  }
  return true;
}

void InstallTemplateDialogBuilder() {
  SetDialogBuilder([](HWND dialog, UINT templateId) {
    if (!FindDialogTemplate(templateId)) return true;  // a dialog without template stays empty
    return BuildDialogFromTemplate(dialog, templateId, DialogBaseUnits{});
  });
}

}  // namespace platform::user
