// The about page: the program's icon, name and version, a notice line, and two labels that
// look and behave like links: the maker's web page and the support mail address.
#pragma once

#include <functional>
#include <string>

#include "platform/user/dialog.h"

class CAboutDlg : public platform::user::Dialog {
 public:
  CAboutDlg();

  // What the links open: the web page address followed by "/index1.htm", and "mailto:"
  // followed by the mail address.
  static std::string WebPageTarget();
  static std::string MailTarget();

 private:
  LRESULT OnSetCursor(WPARAM window, LPARAM hitTest);
  LRESULT OnControlColour(WPARAM paint, LPARAM control);
  void OnWebLinkClicked();
  void OnMailLinkClicked();
  bool PointerOver(int id) const;

  static const platform::user::MessageMap<CAboutDlg> kMessageMap;
};
