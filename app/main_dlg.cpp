#include "app/main_dlg.h"
#include "app/main_dlg_desktop.h"

#include "app/engine_workers.h"
#include "app/main_app.h"
#include "app/messages.h"
#include "settings/settings.h"
#include "display/display_device.h"
#include "engine/wallpaper.h"
#include "engine/wallpaper_section_scope.h"
#include "platform/user/message_box.h"
#include "platform/user/system_params.h"

namespace {

constexpr DWORD kPrepareRetryPause = 1000;
constexpr DWORD kFirstPicturePause = 2500;
constexpr DWORD kWatcherEndRealMs = 5000;

std::atomic<HWND> g_mainWindow{nullptr};

}  // namespace

using platform::user::MapCommand;
using platform::user::MapMessage;
using platform::user::MapRegisteredMessage;

const platform::user::MessageMap<CMainDlg> CMainDlg::kMessageMap = {
    MapMessage(WM_ENGINE, &CMainDlg::OnEngine),
    MapMessage(WM_DESTROY, &CMainDlg::OnDestroy),
    MapMessage(WM_PAINT, &CMainDlg::OnPaint),
    MapMessage(WM_QUERYDRAGICON, &CMainDlg::OnQueryDragIcon),
    MapMessage(WM_TRAY_NOTIFY, &CMainDlg::OnTrayNotify),
    MapMessage(WM_CLOSE_REQUEST, &CMainDlg::OnCloseRequest),
    MapMessage(WM_MAIN_THREAD_CALL, &CMainDlg::OnMainThreadCall),
    MapMessage(WM_TIMER, &CMainDlg::OnTimer),
    MapCommand(kCommandOptions, &CMainDlg::OnOptions),
    MapCommand(kCommandHelp, &CMainDlg::OnHelp),
    MapCommand(kCommandQuit, &CMainDlg::OnQuit),
    MapCommand(kCommandNothing, &CMainDlg::OnNothing),
    MapCommand(kTemplateButton, &CMainDlg::OnNothing),
    MapRegisteredMessage(g_msgQuorrelMenu, &CMainDlg::OnMenuMessage),
    MapRegisteredMessage(g_msgQuorrelResize, &CMainDlg::OnResizeMessage),
    MapRegisteredMessage(g_msgQuorrelFocus, &CMainDlg::OnFocusMessage),
    MapRegisteredMessage(g_msgQuorrelMouse, &CMainDlg::OnMouseMessage),
    MapRegisteredMessage(g_msgQuorrelWheel, &CMainDlg::OnWheelMessage),
    MapRegisteredMessage(g_msgQuorrelDesktroy, &CMainDlg::OnDesktroyMessage),
    MapRegisteredMessage(g_msgQuorrelTest, &CMainDlg::OnTestMessage),
};

HWND TheMainWindow() { return g_mainWindow.load(); }

CMainDlg::CMainDlg(CSettings& settings)
    : Dialog(kMainWindowTemplate), settings_(settings), engine_(std::make_unique<CEngineRecord>(settings)) {
  BindMessageMap(kMessageMap);
}

CMainDlg::~CMainDlg() {
  CloseDesktopMutex();
  if (engine_ && engine_->RunningThreads() > 0) {
    // A worker that never ended keeps its record: freeing it under the thread would be worse.
    static std::vector<std::unique_ptr<CEngineRecord>> abandoned;
    abandoned.push_back(std::move(engine_));
  }
}

LRESULT CMainDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleDesktopMessage(message, wParam, lParam, result)) return result;
  return Dialog::WindowProc(message, wParam, lParam);
}

// The start routine.
BOOL CMainDlg::OnInitDialog() {
  SetWindowIcons();
  CreateDesktopMutex();
  g_mainWindow = Handle();
  if (const char* failure = CreateDisplayDevice()) {
    EndStartWithMessage(failure);
    return TRUE;
  }
  PrepareDisplayUntilReady();
  ShowOverlayAndMakeWallpaper();
  HideFromTaskbar();
  AddTrayIcon();
  SetWindowIcons();
  // The two locks and the five events were made with the engine record, events non-signalled.
  ResetShowState();
  SystemParametersInfo(SPI_GETWORKAREA, 0, &engine_->workArea, 0);
  ResetPanRequest();
  WatchActiveDesktop();
  InstallDesktopHooks();
  StartWorkers();
  StartWallpaperWatcher();
  state_ = ShowState::Changing;
  engine_->changeEvent.Set();  // the first picture
  Sleep(kFirstPicturePause);
  PostHookTest();
  StartHookTimers();
  return TRUE;
}

const char* CMainDlg::CreateDisplayDevice() {
  engine_->device = std::make_unique<CDisplayDevice>(&engine_->surfaces, kKeyColour);
  if (engine_->device->NoDirectDraw7()) {
    engine_->device.reset();
    return kNoDirectDrawText;
  }
  if (!engine_->device->SupportsOverlay()) {
    engine_->device.reset();
    return kNoOverlayText;
  }
  return nullptr;
}

// Waits without a limit and without a word, for example while the display runs with 256 colours.
void CMainDlg::PrepareDisplayUntilReady() {
  constexpr bool kReadUserColour = false;
  for (;;) {
    {
      CriticalSectionScope displayLock(&engine_->displayLock);
      if (engine_->device->Prepare(kReadUserColour)) return;
    }
    Sleep(kPrepareRetryPause);
  }
}

// Without the overlay no wallpaper object is made: the show stays dark until a restart.
void CMainDlg::ShowOverlayAndMakeWallpaper() {
  CriticalSectionScope displayLock(&engine_->displayLock);
  if (!engine_->device->ShowOverlay()) return;
  engine_->device->ApplyKeyColour();
  engine_->SetWallpaper(engine_->MakeWallpaper(Handle()));
}

// Off screen, hidden, a tool window without a taskbar button; timer 2 hides it for good.
void CMainDlg::HideFromTaskbar() {
  MoveWindow(Handle(), -100, -100, 1, 1, FALSE);
  ShowWindow(Handle(), SW_HIDE);
  savedExStyle_ = GetWindowLong(Handle(), GWL_EXSTYLE);
  SetWindowLong(Handle(), GWL_EXSTYLE, static_cast<LONG>(WS_EX_TOOLWINDOW));
  ShowWindow(Handle(), SW_SHOWNORMAL);
}

void CMainDlg::ResetShowState() {
  state_ = ShowState::Idle;
  pending_ = PendingChange::None;
  retryArmed_ = false;
  kickPending_ = false;
  ownColourChange_ = 0;
  optionsOpen_ = false;
  quitAfterOptions_ = false;
  closeRequests_ = 0;
  echoCount_ = 0;
}

void CMainDlg::ResetPanRequest() {
  engine_->panRequest.mainWindow = Handle();
  engine_->panRequest.dx = 0;
  engine_->panRequest.dy = 0;
  engine_->panOnce = false;
}

// The change and auto-move workers start suspended at below-normal priority; the auto-move
// worker is resumed first.
void CMainDlg::StartWorkers() {
  HANDLE change = engine_->StartThread(ChangeWorker, THREAD_PRIORITY_BELOW_NORMAL, true);
  HANDLE autoMove = engine_->StartThread(AutoMoveWorker, THREAD_PRIORITY_BELOW_NORMAL, true);
  engine_->autoMoveThread = autoMove;
  if (autoMove) ResumeThread(autoMove);
  if (change) ResumeThread(change);
  engine_->StartThread(PanWorker, THREAD_PRIORITY_NORMAL, false);
  engine_->StartThread(LostSurfaceWorker, THREAD_PRIORITY_NORMAL, false);
  engine_->StartThread(IdleWorker, THREAD_PRIORITY_NORMAL, false);
}

void CMainDlg::EndStartWithMessage(const char* text) {
  engine_->device.reset();
  MessageBox(Handle(), text, kMessageCaption, MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
  EndDialog(IDCANCEL);
}

// After a failed start there is nothing to clean up. Otherwise the workers are made sure to
// have ended before the objects they use go.
LRESULT CMainDlg::OnDestroy(WPARAM, LPARAM) {
  if (g_mainWindow.load() == Handle()) g_mainWindow = nullptr;
  quitting_ = true;
  if (!engine_->device) return 0;
  EndWorkers();
  engine_->WaitForThreads(CEngineRecord::ThreadKind::Watcher, kWatcherEndRealMs);
  RestoreUserColour();
  RemoveTrayIcon();
  engine_->SetWallpaper(nullptr);
  {
    CriticalSectionScope displayLock(&engine_->displayLock);
    engine_->device.reset();
  }
  KeepSnapshot();
  return 0;
}

// The window is never shown to the user: nothing to paint, and no icon to drag.
LRESULT CMainDlg::OnPaint(WPARAM, LPARAM) { return 0; }
LRESULT CMainDlg::OnQueryDragIcon(WPARAM, LPARAM) { return 0; }
