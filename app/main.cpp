// Vellora: the desktop picture show.
#include <clocale>

#include "app/main_app.h"
#include "engine/show_presenters.h"
#include "platform/process/desktop_choice.h"
#include "transitions/presenters.h"

int main() {
  std::setlocale(LC_ALL, "");  // picture names are read in the user's own encoding
  platform::desktop::InstallBackend(platform::process::MakeChosenDesktop());  // chosen once, at start
  InstallShowPresenters(transitions::ShowPresenterTable());
  CMainApp app;
  app.InitInstance();
  return 0;
}
