// The program's hidden main window. Its start routine creates the display device, the
// wallpaper object and the worker threads; afterwards it decides every step of the show on
// WM_ENGINE, which the workers post to it, against the show's state. It also stops and
// restarts the engine and cleans everything up when it is destroyed.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "app/engine_messages.h"
#include "app/engine_record.h"
#include "options/options_host.h"
#include "platform/user/dialog.h"

class CSettings;

inline constexpr UINT kMainWindowTemplate = 102;
inline constexpr UINT kMainWindowIcon = 128;
inline constexpr const char* kDesktopMutex = "T1ddESKTOP";

// Menu commands of the tray menu, and the template's own push button.
inline constexpr UINT kCommandOptions = 32771;
inline constexpr UINT kCommandHelp = 32772;
inline constexpr UINT kCommandNothing = 32773;
inline constexpr UINT kCommandQuit = 32774;
inline constexpr UINT kTemplateButton = 1000;

// The texts of the start's fatal errors.
inline constexpr const char* kNoDirectDrawText = "DirectX 7 or higher was needed to run the software.";
inline constexpr const char* kNoOverlayText =
    "The software can not run at this computer. Maybe need the lastest driver for the display adapter.";

class CMainDlg : public platform::user::Dialog, public COptionsHost {
 public:
  explicit CMainDlg(CSettings& settings);
  ~CMainDlg() override;

  // ---- Operations of other parts ------------------------------------------------------
  // The show is switched off: the workers end, the desktop gets the user colour back, the
  // wallpaper object goes and the overlay is hidden. Called on the wallpaper watcher's thread.
  void StopEngine();
  // The show is switched on again after StopEngine. Called on the wallpaper watcher's thread.
  void RestartEngine();
  // A running interval ends without reporting; after 500 ms a new one starts (main thread).
  void RestartInterval();

  // ---- What the show is doing (readable from any thread) --------------------------------
  ShowState State() const { return state_.load(); }
  PendingChange Pending() const { return pending_.load(); }
  bool RetryArmed() const { return retryArmed_.load(); }
  // Pictures shown so far (ENG_SHOWN with a show mode).
  LONG PicturesShown() const { return picturesShown_.load(); }
  CEngineRecord& Engine() { return *engine_; }
  // Threads of the engine started and not yet ended (the wallpaper watcher included).
  int RunningThreads() const { return engine_ ? engine_->RunningThreads() : 0; }

  // ---- What the options sheet acts on (main_dlg_options.cpp) ------------------------------
  HWND MainWindow() const override { return Handle(); }
  bool AutoMoveRunning() const override;
  void ResumeAutoMoveOnce() override;
  void ScanFolder(const char* folder) override;
  std::atomic<bool>& OptionsOpen() override { return optionsOpen_; }
  void AbortHeavyTransition() override;

 protected:
  BOOL OnInitDialog() override;
  // The desktop's colour, shell-settings and taskbar messages are seen before the table.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // ---- Start (main_dlg.cpp) -----------------------------------------------------------
  // Steps 3 and 4: the failure text, or null when the device can show an overlay.
  const char* CreateDisplayDevice();
  void PrepareDisplayUntilReady();
  void ShowOverlayAndMakeWallpaper();
  void HideFromTaskbar();
  void ResetShowState();
  void ResetPanRequest();
  void StartWorkers();
  void EndStartWithMessage(const char* text);
  LRESULT OnDestroy(WPARAM, LPARAM);
  LRESULT OnPaint(WPARAM, LPARAM);
  LRESULT OnQueryDragIcon(WPARAM, LPARAM);
  void OnNothing() {}

  // ---- The show's steps (main_dlg_engine.cpp): decided by app/show_decision.h ----------------
  LRESULT OnEngine(WPARAM code, LPARAM argument);
  // Redraws the current picture under the display lock and reports it as ENG_SHOWN.
  void RedrawPicture();
  void PauseBeforeInterval();
  void StartIntervalThread();
  // The visible screen as the user would see it, kept for users without a display.
  void KeepSnapshot();

  // ---- Stop and restart (main_dlg_stop.cpp) ---------------------------------------------
  // Wakes every worker so that it sees `stopFlag`, with the pauses of a stop, by state.
  void WakeWorkersToStop();
  // Makes sure every worker has ended: woken again and waited for (bounded).
  void EndWorkers();
  void CloseDesktopMutex();
  void CreateDesktopMutex();

  // ---- Desktop integration, tray, input and commands (main_dlg_desktop.cpp) ------
  void SetWindowIcons();
  void AddTrayIcon();
  void RemoveTrayIcon();
  // Start step 14: the Active Desktop's HTML window as second watched window, or none.
  void WatchActiveDesktop();
  void InstallDesktopHooks();
  void RemoveDesktopHooks();
  void PostHookTest();
  void StartHookTimers();
  void StartWallpaperWatcher();
  // The desktop colour becomes the key colour unless it already is; back to the user colour.
  void ApplyKeyColourToDesktop();
  void RestoreUserColour();
  // WM_SYSCOLORCHANGE, WM_WININICHANGE and "TaskbarCreated"; true when handled.
  bool HandleDesktopMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  LRESULT OnTrayNotify(WPARAM iconId, LPARAM mouseMessage);
  void OnOptions();
  void OnHelp();
  void OnQuit();
  LRESULT OnCloseRequest(WPARAM, LPARAM);
  LRESULT OnMenuMessage(WPARAM command, LPARAM);
  LRESULT OnFocusMessage(WPARAM deactivated, LPARAM);
  LRESULT OnMouseMessage(WPARAM keys, LPARAM position);
  LRESULT OnWheelMessage(WPARAM wheel, LPARAM position);
  // Work another thread asked the main thread to do (app/main_thread_calls.h).
  LRESULT OnMainThreadCall(WPARAM, LPARAM call);
  // The show's state for the command tool's "status" (app/show_status.h), on any thread.
  std::string StatusFields() const;
  LRESULT OnResizeMessage(WPARAM, LPARAM);
  LRESULT OnDesktroyMessage(WPARAM which, LPARAM);
  LRESULT OnTestMessage(WPARAM, LPARAM);
  LRESULT OnTimer(WPARAM id, LPARAM);

  // The desktop's handlers (main_dlg_desktop.cpp), made at the start.
  class DesktopPort;
  struct Desktop;
  Desktop& DesktopHandlers();

  CSettings& settings_;
  std::unique_ptr<CEngineRecord> engine_;
  std::unique_ptr<Desktop> desktop_;  // defined in app/main_dlg_desktop.h
  // Fields written by the main thread and, in StopEngine and RestartEngine, by the wallpaper
  // watcher's thread.
  std::atomic<ShowState> state_{ShowState::Idle};
  std::atomic<PendingChange> pending_{PendingChange::None};
  std::atomic<bool> retryArmed_{false};     // the previous change showed nothing
  std::atomic<bool> kickPending_{false};    // the next WM_ENGINE only restarts a change
  std::atomic<LONG> ownColourChange_{0};
  std::atomic<bool> optionsOpen_{false};
  std::atomic<bool> quitAfterOptions_{false};
  std::atomic<LONG> closeRequests_{0};
  std::atomic<bool> quitting_{false};       // the wallpaper watcher ends
  std::atomic<LONG> echoCount_{0};
  std::atomic<LONG> picturesShown_{0};
  LONG savedExStyle_ = 0;                   // main thread only
  std::atomic<HANDLE> desktopMutex_{nullptr};
  // Held by each WM_ENGINE step and by StopEngine and RestartEngine for their whole run, so
  // that a stop on the watcher's thread never falls between a step's test of `stopFlag` and
  // what the step starts (an interval thread, a change).
  std::recursive_mutex engineStepLock_;

  static const platform::user::MessageMap<CMainDlg> kMessageMap;
};

// The main window while it exists, else null (other parts post their commands to it).
HWND TheMainWindow();

// Runs the main window modally until it closes; an interrupt or termination signal quits the
// show as the tray's Quit does (a second one ends the program at once).
void RunMainWindow(CSettings& settings);
