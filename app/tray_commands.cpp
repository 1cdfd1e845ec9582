/*
 * Carries out the tray menu's commands and brings the program to its end. Quit sets the port's
 * stop flag first, then either closes an open options sheet and lets OnOptions call it again, or
 * signals the workers and goes on to close the window. The count of close requests decides when a
 * request turns into WM_CLOSE.
 */
#include "app/tray_commands.h"

#include <atomic>

#include "app/help_pages.h"
#include "hooklib/zindel.h"
#include "platform/kernel/kernel.h"
#include "platform/shell/shell.h"

namespace {
constexpr DWORD kWorkerPauseMs = 300;
constexpr DWORD kShortPauseMs = 100;
std::atomic<bool> g_quitWithoutPauses{false};
}  // namespace

void QuitWithoutPausesNext() { g_quitWithoutPauses = true; }

std::vector<std::string> HelpCommand() {
  char program[4096] = {};  // an installation's prefix may be deeper than MAX_PATH allows
  GetModuleFileName(nullptr, program, sizeof(program));
  return {platform::shell::DocumentOpener(), HelpStartPage(program)};
}

std::string HelpFailureText(const std::string& helpFile) {
  return "The help pages could not be opened: the desktop's program for opening documents "
         "(xdg-open) is missing or failed.\n\nOpen this file in a web browser:\n" +
         helpFile;
}

void CTrayCommands::OnOptions() {
  if (optionsOpen_) return;
  optionsOpen_ = true;
  std::unique_ptr<COptionsSheetRun> sheet =
      sheetFactory_ ? sheetFactory_(mainWindow_) : OpenOptionsSheet(mainWindow_);
  // A heavy transition is told to abort before Run, which does not return until the sheet is done.
  if (port_.HeavyTransition()) port_.RequestAbort();
  // Set only around Run, so that a Quit arriving during it finds a sheet to close.
  openSheet_ = sheet.get();
  sheet->Run();
  openSheet_ = nullptr;
  optionsOpen_ = false;
  // Quit came while the sheet was open and returned early; this second call does the closing. With
  // the stop flag still set it takes the first branch of OnQuit.
  if (quitAfterOptions_) OnQuit();
}

void CTrayCommands::OnHelp() {
  // The opener comes first and the help file last, which is why back() is the path the failure
  // text names.
  const std::vector<std::string> command = HelpCommand();
  platform::shell::OpenDocumentOrExplain(command, HelpFailureText(command.back()));
}

void CTrayCommands::OnQuit() {
  if (port_.StopFlag()) {
    port_.SetQuitting();
    // Starting from 1, the next close request makes 2 and passes the threshold in OnCloseRequest.
    closeRequests_ = 1;
  } else {
    port_.SetStopFlag();
    port_.CloseDesktopMutex();
    GetDog(nullptr, nullptr);
    if (openSheet_) {
      quitAfterOptions_ = true;
      // The window must not close under a running sheet, so the rest waits until Run has returned
      // in OnOptions.
      openSheet_->Close();
      return;
    }
    WakeWorkers();
  }
  SendMessage(mainWindow_, kCloseRequestMessage, 0, 0);
  PostMessage(mainWindow_, WM_CLOSE, 0, 0);
  ShowWindow(mainWindow_, SW_MINIMIZE);
}

void CTrayCommands::WakeWorkers() {
  // The exchange uses the request up: it drops the pauses of one wake only.
  const bool pauses = !g_quitWithoutPauses.exchange(false);
  auto setAndPause = [&](EngineEvent event, DWORD pause) {
    port_.Signal(event);
    if (pauses) Sleep(pause);
  };
  switch (port_.State()) {
    case ShowState::Changing:
      // The abort is requested before the signals, so a worker that wakes already finds it set.
      port_.RequestAbort();
      setAndPause(EngineEvent::Change, kWorkerPauseMs);
      setAndPause(EngineEvent::Move, kWorkerPauseMs);
      port_.SetPanOnce(false);
      setAndPause(EngineEvent::Pan, kWorkerPauseMs);
      ++closeRequests_;
      break;
    case ShowState::AutoMoving:
      port_.RequestMoveStop();
      setAndPause(EngineEvent::Move, kWorkerPauseMs);
      setAndPause(EngineEvent::Change, kWorkerPauseMs);
      setAndPause(EngineEvent::Pan, kWorkerPauseMs);
      break;
    case ShowState::Idle:
    case ShowState::Panning:
      ++closeRequests_;
      port_.SetPanOnce(false);
      setAndPause(EngineEvent::Change, kWorkerPauseMs);
      setAndPause(EngineEvent::Move, kWorkerPauseMs);
      setAndPause(EngineEvent::Pan, kWorkerPauseMs);
      break;
  }
  setAndPause(EngineEvent::IntervalCancel, kShortPauseMs);
  setAndPause(EngineEvent::Idle, kShortPauseMs);
}

void CTrayCommands::OnCloseRequest() {
  if (++closeRequests_ > 1) SendMessage(mainWindow_, WM_CLOSE, 0, 0);
}
