// The dialog controls: buttons (push, check, radio, group box), edits, statics, list boxes
// (with the check list form), drop-down lists, the up-down control and the tab control, with
// their documented messages, styles and notifications. Each control keeps its state in memory;
// a realisation that shows real widgets mirrors that state (ReadControlState) and hands user
// input back through platform/user/control_input.h, exactly as a test does.
#pragma once

#include <string>
#include <vector>

#include "platform/user/user.h"

// ---- Class names ----------------------------------------------------------------------------
inline constexpr const char* WC_BUTTON = "Button";
inline constexpr const char* WC_EDIT = "Edit";
inline constexpr const char* WC_STATIC = "Static";
inline constexpr const char* WC_LISTBOX = "ListBox";
inline constexpr const char* WC_COMBOBOX = "ComboBox";
inline constexpr const char* UPDOWN_CLASS = "msctls_updown32";
inline constexpr const char* WC_TABCONTROL = "SysTabControl32";

// ---- Buttons --------------------------------------------------------------------------------
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_CLICK = 0x00F5;
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;

// ---- Edits ----------------------------------------------------------------------------------
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr UINT EM_SETLIMITTEXT = 0x00C5;
constexpr UINT EM_LIMITTEXT = EM_SETLIMITTEXT;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;

// ---- Statics --------------------------------------------------------------------------------
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_NOTIFY = 0x0100;
constexpr UINT STN_CLICKED = 0;

// ---- List boxes -----------------------------------------------------------------------------
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr LRESULT LB_ERR = -1;
constexpr UINT LBN_SELCHANGE = 1;
// The check list form (an owner-drawn list whose items carry a check box): its check states.
constexpr UINT CLB_SETCHECK = WM_USER + 0x301;  // wParam item, lParam 0/1
constexpr UINT CLB_GETCHECK = WM_USER + 0x302;  // wParam item; answers 0/1, -1 outside the list
constexpr UINT CLBN_CHKCHANGE = 40;

// ---- Drop-down lists ------------------------------------------------------------------------
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr LRESULT CB_ERR = -1;
constexpr UINT CBN_SELCHANGE = 1;

// ---- Up-down control ------------------------------------------------------------------------
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr UINT UDM_SETRANGE = WM_USER + 101;  // lParam MAKELONG(upper, lower)
constexpr UINT UDM_GETRANGE = WM_USER + 102;
constexpr UINT UDM_SETPOS = WM_USER + 103;  // lParam MAKELONG(position, 0)
constexpr UINT UDM_GETPOS = WM_USER + 104;  // HIWORD non-zero when the buddy's text is no number
constexpr UINT UDM_SETBUDDY = WM_USER + 105;
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
constexpr UINT UDN_DELTAPOS = static_cast<UINT>(-722);
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_ENDSCROLL = 8;
struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};

// ---- Tab control ----------------------------------------------------------------------------
constexpr UINT TCM_GETITEMCOUNT = 0x1304;
constexpr UINT TCM_INSERTITEM = 0x1307;
constexpr UINT TCM_GETITEMRECT = 0x130A;
constexpr UINT TCM_GETCURSEL = 0x130B;
constexpr UINT TCM_SETCURSEL = 0x130C;
constexpr UINT TCM_GETCURFOCUS = 0x132F;
constexpr UINT TCM_SETCURFOCUS = 0x1330;
constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);
struct TCITEM {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};

// ---- Notifications reflected to the control that sent them -------------------------------
// A dialog hands a WM_COMMAND or WM_NOTIFY from a control that its maps did not take back to
// that control as OCM_COMMAND / OCM_NOTIFY, so a control object can handle its own events.
constexpr UINT OCM__BASE = WM_USER + 0x1C00;
constexpr UINT OCM_COMMAND = OCM__BASE + WM_COMMAND;
constexpr UINT OCM_NOTIFY = OCM__BASE + WM_NOTIFY;

// ---- Keyboard focus, pointer and cursor ----------------------------------------------------
// One focus window per thread; SetFocus sends WM_KILLFOCUS and WM_SETFOCUS (and EN_SETFOCUS to
// an edit's parent) and answers the window that had it.
HWND SetFocus(HWND window);
HWND GetFocus();
// The pointer in screen coordinates; the realisation showing the windows keeps it current.
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
// The cursor shown over the window under the pointer (a cursor resource); answers the one before.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// A child's place is kept in its parent's client coordinates; these walk the parents up to the
// top-level window, whose place is in screen coordinates.
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
// The window's rectangle in screen coordinates, for a child as well.
BOOL GetWindowScreenRect(HWND window, RECT* rect);

// ---- Colours of a control as its dialog chooses them (WM_CTLCOLORSTATIC and kin) ---------
// wParam of WM_CTLCOLOR* is a paint context that answers the chosen text colour.
struct ControlPaint {
  COLORREF textColour = 0;
  bool textColourSet = false;
};
COLORREF SetControlTextColor(HDC paint, COLORREF colour);

namespace platform::user {

// What a control shows, for the realisation that mirrors it and for tests.
struct ControlState {
  std::string className;
  DWORD style = 0;
  int id = 0;
  std::string text;
  bool visible = false;
  bool enabled = false;
  RECT place{};  // in the parent's client coordinates
  int check = 0;  // buttons
  std::vector<std::string> items;  // list boxes, drop-down lists, tab titles
  std::vector<int> itemChecks;     // check lists
  int selection = -1;              // lists and tabs
  int lower = 0, upper = 0, position = 0;  // up-down control
  HWND buddy = nullptr;
  int textLimit = 0;  // edits
  UINT iconId = 0;    // static icons
};

// False when the window is no control of this set.
bool ReadControlState(HWND control, ControlState& state);
// Registers the control classes (done once, by the builder and on first use).
void RegisterControlClasses();

}  // namespace platform::user
