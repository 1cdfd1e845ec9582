#include "options/transition_type.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "settings/settings.h"
#include "options/demo_dialog.h"
#include "options/demo_threads.h"
#include "options/demo_transition.h"
#include "options/main_options.h"
#include "platform/user/controls.h"
#include "res/resource_ids.h"
#include "transitions/catalogue.h"

using platform::user::DataExchange;
using platform::user::MapCommand;
using platform::user::MapMessage;

const platform::user::MessageMap<CTransitionType> CTransitionType::kMessageMap = {
    MapCommand(res::kTransitionList, LBN_SELCHANGE, &CTransitionType::OnSelectionChanged),
    MapCommand(res::kSelectAll, &CTransitionType::OnSelectAll),
    MapCommand(res::kClearAll, &CTransitionType::OnClearAll),
    MapMessage(WM_CONTEXTMENU, &CTransitionType::OnContextMenu),
    MapMessage(WM_DESTROY, &CTransitionType::OnDestroy),
    MapCommand(res::kTransitionTimeEdit, EN_CHANGE, &CTransitionType::OnTransitionTimeChanged),
    MapMessage(WM_VSCROLL, &CTransitionType::OnVerticalScroll),
};

CTransitionType::CTransitionType(CSettings& settings) : Dialog(res::kTransitionPage), settings_(settings) {
  BindMessageMap(kMessageMap);
}

// The demo threads were told to end when the window went. A demo running then finishes on its
// own, on the buffers the worker holds, and the threads end after it; the page does not wait
// for them, so a sheet closed during a long demo leaves the screen at once.
CTransitionType::~CTransitionType() = default;

HWND CTransitionType::List() const { return GetDlgItem(Handle(), res::kTransitionList); }

HWND CTransitionType::DemoWindow() const { return demoWindow_ ? demoWindow_->Handle() : nullptr; }

BOOL CTransitionType::OnInitDialog() {
  Dialog::OnInitDialog();
  HWND list = List();
  for (const transitions::TransitionEntry& entry : transitions::TransitionCatalogue()) {
    ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.listText));
  }
  // An entry outside 1 … 36 checks nothing.
  const int count = std::clamp(settings_.transitionCount.Get(), 0, static_cast<int>(kTransitionListWords));
  for (int i = 0; i < count; ++i) {
    const auto item = static_cast<WPARAM>(static_cast<std::uint32_t>(settings_.transitionList[i].Get()) - 1u);
    ::SendMessage(list, CLB_SETCHECK, item, 1);
  }
  transitionTime_ = static_cast<int>(std::min<std::uint32_t>(settings_.transitionTime.Get(), kTransitionTimeMaximum));
  SendDlgItemMessage(Handle(), res::kTransitionTimeSpin, UDM_SETRANGE, 0, MAKELONG(kTransitionTimeMaximum, 0));
  SendDlgItemMessage(Handle(), res::kTransitionTimeSpin, UDM_SETPOS, 0, MAKELONG(transitionTime_, 0));
  demoWindow_ = std::make_unique<CDemoDlg>();
  if (demoWindow_->CreateOnPage(Handle())) {
    runner_ = demoWindow_->MakeRunner();
    runner_->SetTransitionTime(static_cast<DWORD>(transitionTime_));
    threads_ = StartDemoThreads(runner_);
  }
  UpdateData(FALSE);
  return TRUE;
}

void CTransitionType::DoDataExchange(DataExchange& exchange) {
  int tenths = transitionTime_;
  DDX_Text(exchange, res::kTransitionTimeEdit, tenths);
  DDV_MinMaxInt(exchange, tenths, 0, kTransitionTimeMaximum);
  if (!exchange.Failed()) transitionTime_ = tenths;
}

// The preview follows the time on the page as it is typed; a text that is no time in range
// leaves the preview's pace as it was.
void CTransitionType::OnTransitionTimeChanged() {
  if (CMainOptions* sheet = TheOpenOptionsSheet()) sheet->EnableApply();
  if (!runner_) return;
  char text[16] = {};
  GetWindowText(GetDlgItem(Handle(), res::kTransitionTimeEdit), text, static_cast<int>(sizeof text));
  int tenths = -1;
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, tenths);
  if (error == std::errc() && stop == end && tenths >= 0 && tenths <= kTransitionTimeMaximum) {
    runner_->SetTransitionTime(static_cast<DWORD>(tenths));
  }
}

LRESULT CTransitionType::OnVerticalScroll(WPARAM code, LPARAM control) {
  OnTransitionTimeChanged();
  return DefaultProc(WM_VSCROLL, code, control);
}

std::vector<bool> CTransitionType::TickedStates() const {
  HWND list = List();
  const auto count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
  std::vector<bool> ticked;
  for (int i = 0; i < count; ++i) ticked.push_back(::SendMessage(list, CLB_GETCHECK, static_cast<WPARAM>(i), 0) == 1);
  return ticked;
}

void CTransitionType::OnSelectionChanged() {
  if (CMainOptions* sheet = TheOpenOptionsSheet()) sheet->EnableApply();
  currentIndex_ = static_cast<int>(::SendMessage(List(), LB_GETCURSEL, 0, 0));
  if (runner_) {
    runner_->currentIndex = currentIndex_;
    PostDemoRun(currentIndex_);
  }
}

void CTransitionType::CheckAll(int check) {
  HWND list = List();
  const auto count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) ::SendMessage(list, CLB_SETCHECK, static_cast<WPARAM>(i), check);
  if (CMainOptions* sheet = TheOpenOptionsSheet()) sheet->EnableApply();
}

LRESULT CTransitionType::OnDestroy(WPARAM wParam, LPARAM lParam) {
  // A demo still running finishes on the buffers the worker holds through the runner.
  if (threads_.Started()) PostDemoQuit();
  return DefaultProc(WM_DESTROY, wParam, lParam);
}
