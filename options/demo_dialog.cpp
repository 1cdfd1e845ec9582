#include "options/demo_dialog.h"

#include "options/demo_pictures.h"
#include "platform/desktop/process_desktop.h"
#include "platform/user/paint.h"
#include "platform/user/system_params.h"
#include "res/builtin_pictures.h"

namespace {

constexpr DWORD kBufferDescFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
// How long a display change waits for a running demo to stop (it stops within one frame).
constexpr auto kRebuildWait = std::chrono::seconds(5);

}  // namespace

using platform::user::MapCommand;
using platform::user::MapMessage;

const platform::user::MessageMap<CDemoDlg> CDemoDlg::kMessageMap = {
    MapMessage(WM_PAINT, &CDemoDlg::OnPaint),
    MapMessage(WM_ERASEBKGND, &CDemoDlg::OnEraseBackground),
    MapMessage(WM_DISPLAYCHANGE, &CDemoDlg::OnDisplayChange),
    MapMessage(WM_DESTROY, &CDemoDlg::OnDestroy),
    MapCommand(1000, &CDemoDlg::OnCommand1000),
};

CDemoDlg::CDemoDlg() : Dialog(kTemplateId) { BindMessageMap(kMessageMap); }

CDemoDlg::~CDemoDlg() = default;

bool CDemoDlg::CreateOnPage(HWND page) {
  if (!Create(page)) return false;
  MoveWindow(Handle(), kPageX, kPageY, kDemoWidth, kDemoHeight, TRUE);
  ShowWindow(Handle(), SW_SHOW);
  InvalidateRect(Handle(), nullptr, TRUE);
  return true;
}

std::shared_ptr<CDemoTransition> CDemoDlg::MakeRunner() {
  RECT place{};
  GetWindowRect(Handle(), &place);
  auto runner = std::make_shared<CDemoTransition>(nextPicture_, shown_, Handle(), device_, kDemoWidth, kDemoHeight,
                                                  place, kDemoStep, DEMO_IDLE);
  runner_ = runner;
  return runner;
}

BOOL CDemoDlg::OnInitDialog() {
  const BOOL focus = Dialog::OnInitDialog();
  device_ = std::make_shared<CDirectDraw>(Handle());
  CreateSurfaces();
  ShowStartPicture();
  // The display's changes reach the window as WM_DISPLAYCHANGE, on its own thread.
  HWND window = Handle();
  displayChanges_ =
      platform::desktop::ProcessDesktop().OnModeChange([window](const platform::desktop::DisplayMode& mode) {
        ::PostMessage(window, WM_DISPLAYCHANGE, static_cast<WPARAM>(mode.bitsPerPixel),
                      MAKELONG(static_cast<WORD>(mode.width), static_cast<WORD>(mode.height)));
      });
  return focus;
}

void CDemoDlg::CreateSurfaces() {
  IDirectDraw7* directDraw = device_->Interface();
  screen_ = std::make_unique<CWindowSurface>(directDraw, Handle());
  shown_ = std::make_shared<CNativeSurface>(directDraw, kDemoWidth, kDemoHeight, kDemoBufferCaps, kBufferDescFlags);
  nextPicture_ =
      std::make_shared<CNativeSurface>(directDraw, kDemoWidth, kDemoHeight, kDemoBufferCaps, kBufferDescFlags);
}

void CDemoDlg::ShowStartPicture() {
  try {
    DrawDemoPicture(res::kPreviewStartPicture, *shown_);
  } catch (...) {
  }
}

LRESULT CDemoDlg::OnPaint(WPARAM, LPARAM) {
  PAINTSTRUCT paint;
  BeginPaint(Handle(), &paint);
  RECT place{};
  GetWindowRect(Handle(), &place);
  if (screen_ && shown_) {
    screen_->Blt(place.left, place.top, place.right, place.bottom, shown_.get(), 0, 0, kDemoWidth, kDemoHeight,
                 DDBLT_WAIT, nullptr);
  }
  EndPaint(Handle(), &paint);
  return 0;
}

LRESULT CDemoDlg::OnEraseBackground(WPARAM, LPARAM) { return TRUE; }

LRESULT CDemoDlg::OnDisplayChange(WPARAM wParam, LPARAM lParam) {
  RebuildSurfaces();
  return DefaultProc(WM_DISPLAYCHANGE, wParam, lParam);
}

// The buffers are replaced while no demo draws: a running demo is stopped (it jumps to its new
// picture) and the rebuild waits until it has returned; the runner is repointed before any
// demo starts again. A demo that does not end within the wait keeps the surfaces it has: the
// window never waits for ever, and no buffer is replaced under a drawing demo.
void CDemoDlg::RebuildSurfaces() {
  std::shared_ptr<CDemoTransition> runner = runner_.lock();
  std::unique_lock<std::mutex> noDemoDraws;
  if (runner) {
    noDemoDraws = runner->StopAndHoldDrawing(kRebuildWait);
    if (!noDemoDraws.owns_lock()) return;
  }
  screen_.reset();
  shown_.reset();
  nextPicture_.reset();
  CreateSurfaces();
  screen_->Restore();
  ShowStartPicture();
  InvalidateRect(Handle(), nullptr, TRUE);
  if (runner) runner->ReplaceBuffers(nextPicture_, shown_, noDemoDraws);
}

LRESULT CDemoDlg::OnDestroy(WPARAM wParam, LPARAM lParam) {
  displayChanges_.Reset();
  return DefaultProc(WM_DESTROY, wParam, lParam);
}

void CDemoDlg::OnCommand1000() {}
