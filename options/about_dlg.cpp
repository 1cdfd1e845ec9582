/*
 * Runs a dialog page with two static controls that act as links, one opening a web page and one a
 * mail address. The constructor binds the message map, which routes cursor, colour and click
 * messages to the handlers. The cursor handler goes by pointer position, the colour handler by
 * control text, and the click handlers pass a built target to the shell.
 */
#include "options/about_dlg.h"

#include "platform/shell/open_target.h"
#include "platform/user/controls.h"
#include "platform/user/resources.h"
#include "res/resource_ids.h"

using platform::user::MapCommand;
using platform::user::MapMessage;

namespace {

constexpr COLORREF kLinkColour = RGB(0, 0, 255);

// Text beyond 255 characters is cut; the zeroed buffer gives an empty string when nothing is read.
std::string ControlText(HWND control) {
  char text[256] = {};
  GetWindowText(control, text, sizeof text);
  return text;
}

}  // namespace

const platform::user::MessageMap<CAboutDlg> CAboutDlg::kMessageMap = {
    MapMessage(WM_SETCURSOR, &CAboutDlg::OnSetCursor),
    MapMessage(WM_CTLCOLORSTATIC, &CAboutDlg::OnControlColour),
    MapCommand(res::kWebLink, STN_CLICKED, &CAboutDlg::OnWebLinkClicked),
    MapCommand(res::kMailLink, STN_CLICKED, &CAboutDlg::OnMailLinkClicked),
};

CAboutDlg::CAboutDlg() : Dialog(res::kAboutPage) { BindMessageMap(kMessageMap); }

std::string CAboutDlg::WebPageTarget() { return std::string(res::kMakerPageAddress) + "/index1.htm"; }

std::string CAboutDlg::MailTarget() { return std::string("mailto:") + res::kSupportMailAddress; }

// Both positions are in screen coordinates. Right and bottom are exclusive: left 10 and right 60
// cover 10 to 59. A failed query counts as not over.
bool CAboutDlg::PointerOver(int id) const {
  POINT pointer{};
  RECT place{};
  if (!GetCursorPos(&pointer) || !GetWindowScreenRect(GetDlgItem(Handle(), id), &place)) return false;
  return pointer.x >= place.left && pointer.x < place.right && pointer.y >= place.top && pointer.y < place.bottom;
}

LRESULT CAboutDlg::OnSetCursor(WPARAM window, LPARAM hitTest) {
  if (PointerOver(res::kWebLink) || PointerOver(res::kMailLink)) {
    SetCursor(LoadCursor(nullptr, res::kHandCursor));
    return TRUE;
  }
  return DefaultProc(WM_SETCURSOR, window, hitTest);
}

// Any control carrying exactly a link's text is painted blue; only the two links do.
LRESULT CAboutDlg::OnControlColour(WPARAM paint, LPARAM control) {
  // The default handler runs first because it supplies the brush to return, and a text colour it
  // sets would otherwise replace the blue.
  const LRESULT brush = DefaultProc(WM_CTLCOLORSTATIC, paint, control);
  const std::string text = ControlText(reinterpret_cast<HWND>(control));
  if (text == ControlText(GetDlgItem(Handle(), res::kWebLink)) ||
      text == ControlText(GetDlgItem(Handle(), res::kMailLink))) {
    SetControlTextColor(reinterpret_cast<HDC>(paint), kLinkColour);
  }
  return brush;
}

// Failures are ignored: nothing shows when no browser or mail program answers.
void CAboutDlg::OnWebLinkClicked() { platform::shell::OpenTarget(WebPageTarget()); }

void CAboutDlg::OnMailLinkClicked() { platform::shell::OpenTarget(MailTarget()); }
