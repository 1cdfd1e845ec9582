// The tray menu's three commands: Options, Help and Quit, and the close request that ends the
// main window after Quit.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop_port.h"
#include "app/options_sheet_port.h"

inline constexpr UINT kCloseRequestMessage = WM_USER + 22;  // 1046

class CTrayCommands {
 public:
  CTrayCommands(CDesktopPort& port, HWND mainWindow) : port_(port), mainWindow_(mainWindow) {}

  // Opens the options sheet modally; only one at a time. Quit chosen meanwhile runs when the
  // sheet has closed.
  void OnOptions();
  // Opens the help pages with the desktop's opener; when it is missing or fails, a message box
  // names the help file.
  void OnHelp();
  // Quit: the hooks go, the workers are woken to end (with their pauses), then the window closes.
  void OnQuit();
  // WM_CLOSE_REQUEST.
  void OnCloseRequest();

  bool OptionsOpen() const { return optionsOpen_.load(); }
  LONG CloseRequests() const { return closeRequests_.load(); }
  // The engine restarted: no sheet counts as open any more.
  void ForgetOptions() { optionsOpen_ = false; }
  // The sheet Options runs; without one, the sheet the options port gives (main thread, before
  // the first Options).
  void SetSheetFactory(OptionsSheetFactory factory) { sheetFactory_ = std::move(factory); }

 private:
  void WakeWorkers();

  CDesktopPort& port_;
  HWND mainWindow_;
  std::atomic<bool> optionsOpen_{false};
  std::atomic<bool> quitAfterOptions_{false};
  std::atomic<LONG> closeRequests_{0};
  OptionsSheetFactory sheetFactory_;  // main thread only
  COptionsSheetRun* openSheet_ = nullptr;  // main thread only; the sheet while its run lasts
};

// A termination signal asks for Quit: the next Quit wakes the workers without its pauses (the
// main window still waits for every worker to end before anything goes), so that the program
// ends within a second. From any thread.
void QuitWithoutPausesNext();

// The help viewer's argument vector: the desktop's opener and the help pages' start page,
// beside the program file or in the installation's shared data (app/help_pages.h).
std::vector<std::string> HelpCommand();
// What the message box says when the help pages could not be opened: names the file, so the
// user can open it by hand.
std::string HelpFailureText(const std::string& helpFile);
