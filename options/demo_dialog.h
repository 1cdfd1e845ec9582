// The demo window of the transition page: a 200 x 150 child window with its own DirectDraw
// object in windowed use, showing the shown buffer of the transition preview.
#pragma once

#include <memory>

#include "display/direct_draw.h"
#include "display/native_surface.h"
#include "display/window_surface.h"
#include "options/demo_transition.h"
#include "platform/desktop/listener_list.h"
#include "platform/user/dialog.h"

class CDemoDlg : public platform::user::Dialog {
 public:
  static constexpr UINT kTemplateId = 133;
  // Where the window sits in the page's client area.
  static constexpr int kPageX = 203;
  static constexpr int kPageY = 14;

  CDemoDlg();
  ~CDemoDlg() override;

  // Creates the window as a child of the page, places it at (203, 14) of the page with
  // 200 x 150 pixels and shows it.
  bool CreateOnPage(HWND page);
  // A runner on this window's buffers, window and device: 200 x 150, the window's screen
  // rectangle now, step 3, idle. After a display change the window points it at its new
  // buffers.
  std::shared_ptr<CDemoTransition> MakeRunner();

  // The window's surfaces (on the window's thread).
  CDirectDraw* Device() { return device_.get(); }
  CWindowSurface* Screen() { return screen_.get(); }
  CNativeSurface* ShownBuffer() { return shown_.get(); }
  CNativeSurface* NextPictureBuffer() { return nextPicture_.get(); }

 protected:
  BOOL OnInitDialog() override;

 private:
  LRESULT OnPaint(WPARAM, LPARAM);
  LRESULT OnEraseBackground(WPARAM, LPARAM);
  LRESULT OnDisplayChange(WPARAM wParam, LPARAM lParam);
  LRESULT OnDestroy(WPARAM wParam, LPARAM lParam);
  void OnCommand1000();
  void CreateSurfaces();
  void ShowStartPicture();
  void RebuildSurfaces();

  static const platform::user::MessageMap<CDemoDlg> kMessageMap;

  // Used on the window's thread only. The device and the buffers are shared with the runner,
  // which may still draw into them for a moment after the window is gone.
  std::shared_ptr<CDirectDraw> device_;
  std::unique_ptr<CWindowSurface> screen_;
  std::shared_ptr<CNativeSurface> shown_;
  std::shared_ptr<CNativeSurface> nextPicture_;
  std::weak_ptr<CDemoTransition> runner_;
  platform::desktop::Subscription displayChanges_;  // posts WM_DISPLAYCHANGE to the window
};
