// The transition types page: the 36 effects in a check list, Select All and Clear All, and the
// live demo of the selected effect beside them. The page stores nothing: Apply reads its checks.
#pragma once

#include <memory>
#include <vector>

#include "options/demo_threads.h"
#include "platform/user/dialog.h"

class CSettings;
class CDemoDlg;
class CDemoTransition;

class CTransitionType : public platform::user::Dialog {
 public:
  // The demo window's place in the page and its size, in pixels.
  static constexpr RECT kDemoPlace{203, 14, 203 + 200, 14 + 150};

  explicit CTransitionType(CSettings& settings);
  ~CTransitionType() override;

  // The longest transition time the page takes: a minute, in tenths of a second.
  static constexpr int kTransitionTimeMaximum = 600;

  // The ticked state of every list item, in list order.
  std::vector<bool> TickedStates() const;
  // The transition time as last read from the page (tenths of a second); read it with
  // UpdateData(TRUE) first. A value that failed its check leaves the previous one.
  DWORD TransitionTime() const { return static_cast<DWORD>(transitionTime_); }
  // The list index last requested for the demo (-1 when nothing was selected).
  int RequestedDemo() const { return currentIndex_; }
  HWND DemoWindow() const;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(platform::user::DataExchange& exchange) override;

 private:
  void OnSelectionChanged();
  void OnSelectAll() { CheckAll(1); }
  void OnClearAll() { CheckAll(0); }
  void CheckAll(int check);
  LRESULT OnContextMenu(WPARAM, LPARAM) { return 0; }
  LRESULT OnDestroy(WPARAM, LPARAM);
  void OnTransitionTimeChanged();
  LRESULT OnVerticalScroll(WPARAM code, LPARAM control);
  HWND List() const;

  CSettings& settings_;
  // The demo's window, the runner on its buffers and the pair of demo threads (none when the
  // window could not be made).
  std::unique_ptr<CDemoDlg> demoWindow_;
  std::shared_ptr<CDemoTransition> runner_;
  DemoThreads threads_;
  int currentIndex_ = -1;
  int transitionTime_ = 0;  // tenths of a second, as on the page

  static const platform::user::MessageMap<CTransitionType> kMessageMap;
};
