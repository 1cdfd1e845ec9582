// Vellora: the desktop picture show.
#include <signal.h>

#include <clocale>
#include <iostream>

#include "app/command_line.h"
#include "app/main_app.h"
#include "engine/show_presenters.h"
#include "platform/gui/gui_desktop.h"
#include "platform/process/platform_process.h"
#include "platform/user/data_exchange.h"
#include "platform/user/template_dialogs.h"
#include "res/program_resources.h"
#include "transitions/presenters.h"

int main(int argc, char** argv) {
  if (std::optional<int> status = AnswerCommandLine({argv + 1, argv + argc}, std::cout, std::cerr)) return *status;
  std::setlocale(LC_ALL, "");  // picture names are read in the user's own encoding
  // Interrupt, termination and hang-up become Quit on the main window's signal thread. They are
  // blocked before any thread exists, so that every thread the platform and the toolkit start
  // inherits the block and the signals wait for that thread instead of ending the program.
  sigset_t quitSignals;
  sigemptyset(&quitSignals);
  sigaddset(&quitSignals, SIGINT);
  sigaddset(&quitSignals, SIGTERM);
  sigaddset(&quitSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);
  // The platform first, so it goes last: the application object and its settings (which close
  // their published mutexes) are gone before the platform's tables.
  platform::process::PlatformProcess platform;
  InstallShowPresenters(transitions::ShowPresenterTable());
  res::RegisterProgramResources();
  platform::user::SetApplicationTitle("Vellora");
  platform::user::InstallTemplateDialogBuilder();
  // Real dialogs, tray icon and message boxes when a display answers; otherwise the virtual
  // desktop's, which never wait for anybody.
  const bool gui = platform::gui::StartGuiDesktop();
  {
    CMainApp app;
    app.InitInstance();
  }
  if (gui) platform::gui::StopGuiDesktop();
  return 0;
}
