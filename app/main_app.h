// The application object: the start-up routine that decides whether the program may run,
// loads the settings and runs the hidden main window modally. Everything the program does
// happens inside that modal run; when it returns, the process ends.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/wintypes.h"

class CSettings;

inline constexpr const char* kSingleInstanceMutex = "T1ddTessaryrun";
inline constexpr const char* kMessageCaption = "Vellora";

// What the start-up routine did.
enum class StartupOutcome {
  NotStarted,        // the routine has not run
  SecondInstance,    // another copy runs: ended without a word, nothing touched
  WrongPlatform,     // the platform warning was shown
  MainWindowClosed,  // the main window ran and closed
};

// The platform kind of a version word: top bit set (the 9x family) gives 0 from major
// version 4 on and 3 below; the NT family gives 2. Only 0 lets the program run.
int PlatformKind(DWORD version);
// The warning shown on any other platform, naming the maker's web site.
std::string WrongPlatformText();

class CMainApp {
 public:
  // Runs the main window modally and returns when it has closed.
  using MainWindowRun = std::function<void(CSettings&)>;

  // The program's own settings record (owned here: its published mutexes are closed when the
  // application object goes, before the platform) and the program's own main window.
  CMainApp();
  CMainApp(CSettings& settings, MainWindowRun runMainWindow);
  // The single-instance name is given back only here, as the process ends.
  ~CMainApp();
  CMainApp(const CMainApp&) = delete;
  CMainApp& operator=(const CMainApp&) = delete;

  // The start-up routine. Answers false in every case: the framework runs no message loop
  // of its own after the main window's modal run or after a refusal.
  BOOL InitInstance();
  StartupOutcome Outcome() const { return outcome_; }

 private:
  bool ClaimSingleInstance();
  bool RefuseOtherPlatforms() const;

  std::unique_ptr<CSettings> ownSettings_;  // the record, when the application made it
  CSettings& settings_;
  MainWindowRun runMainWindow_;
  HANDLE instanceMutex_ = nullptr;
  StartupOutcome outcome_ = StartupOutcome::NotStarted;
};
