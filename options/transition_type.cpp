#include "options/transition_type.h"

#include "settings/settings.h"
#include "options/main_options.h"
#include "platform/user/controls.h"
#include "res/resource_ids.h"
#include "transitions/catalogue.h"

using platform::user::MapCommand;
using platform::user::MapMessage;

namespace {

// The demo's thread messages and the controller thread that takes them (0 while no demo
// runs: the posts then go nowhere).
constexpr UINT MSG_DEMO_RUN = WM_USER + 40;
constexpr UINT MSG_DEMO_QUIT = WM_USER + 43;
DWORD g_demoControllerThread = 0;

}  // namespace

const platform::user::MessageMap<CTransitionType> CTransitionType::kMessageMap = {
    MapCommand(res::kTransitionList, LBN_SELCHANGE, &CTransitionType::OnSelectionChanged),
    MapCommand(res::kSelectAll, &CTransitionType::OnSelectAll),
    MapCommand(res::kClearAll, &CTransitionType::OnClearAll),
    MapMessage(WM_CONTEXTMENU, &CTransitionType::OnContextMenu),
    MapMessage(WM_DESTROY, &CTransitionType::OnDestroy),
};

CTransitionType::CTransitionType(CSettings& settings) : Dialog(res::kTransitionPage), settings_(settings) {
  BindMessageMap(kMessageMap);
}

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
  demoWindow_ = std::make_unique<platform::user::Dialog>(res::kDemoWindow);
  if (demoWindow_->Create(Handle())) {
    MoveWindow(demoWindow_->Handle(), kDemoPlace.left, kDemoPlace.top, kDemoPlace.right - kDemoPlace.left,
               kDemoPlace.bottom - kDemoPlace.top, TRUE);
    ShowWindow(demoWindow_->Handle(), SW_SHOW);
  }
  UpdateData(FALSE);
  return TRUE;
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
  if (g_demoControllerThread) {
    PostThreadMessage(g_demoControllerThread, MSG_DEMO_RUN, static_cast<WPARAM>(static_cast<INT_PTR>(currentIndex_)), 0);
  }
}

void CTransitionType::CheckAll(int check) {
  HWND list = List();
  const auto count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) ::SendMessage(list, CLB_SETCHECK, static_cast<WPARAM>(i), check);
  if (CMainOptions* sheet = TheOpenOptionsSheet()) sheet->EnableApply();
}

LRESULT CTransitionType::OnDestroy(WPARAM wParam, LPARAM lParam) {
  if (g_demoControllerThread) PostThreadMessage(g_demoControllerThread, MSG_DEMO_QUIT, 0, 0);
  return DefaultProc(WM_DESTROY, wParam, lParam);
}
