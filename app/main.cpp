// Vellora: the desktop picture show.
#include <clocale>

#include "app/main_app.h"
#include "engine/show_presenters.h"
#include "platform/process/platform_process.h"
#include "transitions/presenters.h"

int main() {
  std::setlocale(LC_ALL, "");  // picture names are read in the user's own encoding
  // The platform first, so it goes last: the application object and its settings (which close
  // their published mutexes) are gone before the platform's tables.
  platform::process::PlatformProcess platform;
  InstallShowPresenters(transitions::ShowPresenterTable());
  CMainApp app;
  app.InitInstance();
  return 0;
}
