// The options sheet: a modal dialog whose tab control holds the general page, the transition
// page and the about page; OK, Cancel and Apply decide when the pages' choices become
// settings. Apply stores them and tells the running show what needs its action.
#pragma once

#include "options/about_dlg.h"
#include "options/options_host.h"
#include "options/options_page.h"
#include "options/page_tab_ctrl.h"
#include "options/transition_type.h"
#include "platform/user/dialog.h"

class CSettings;

class CMainOptions : public platform::user::Dialog {
 public:
  CMainOptions(HWND parent, int initialPage, CSettings& settings, COptionsHost& host);
  ~CMainOptions() override;

  // Reads every page, then stores the choices in the order the show relies on. A value that
  // fails its check stores nothing: its message has been shown, its page comes to the front
  // with the focus on it, everything on the pages stays as the user left it, and Apply answers
  // false (OK then keeps the sheet open).
  bool Apply();
  void EnableApply();

  COptions& GeneralPage() { return generalPage_; }
  CTransitionType& TransitionPage() { return transitionPage_; }
  CAboutDlg& AboutPage() { return aboutPage_; }
  CPageTabCtrl& Tabs() { return tabs_; }

 protected:
  BOOL OnInitDialog() override;
  // Enter reaches the default button, OK.
  void OnOK() override { OnOkButton(); }

 private:
  void OnOkButton();
  void OnCancelButton();
  void OnApplyButton() { Apply(); }
  bool ReadPages();

  CSettings& settings_;
  COptionsHost& host_;
  CAboutDlg aboutPage_;
  COptions generalPage_;
  CPageTabCtrl tabs_;
  int initialPage_;
  HICON icon_;
  CTransitionType transitionPage_;

  static const platform::user::MessageMap<CMainOptions> kMessageMap;
};

// The open sheet, null while none is open (main thread only).
CMainOptions* TheOpenOptionsSheet();

// Opens the sheet unless one is open: sets the host's flag, cuts a heavy transition short,
// runs the sheet modally as the open sheet, then clears both. Answers whether a sheet ran;
// the caller then quits when Quit was chosen meanwhile.
bool OpenOptionsSheet(CSettings& settings, COptionsHost& host, int initialPage = 0);
