// Vellora: the desktop picture show.
#include <clocale>

#include "app/main_app.h"

int main() {
  std::setlocale(LC_ALL, "");  // picture names are read in the user's own encoding
  CMainApp app;
  app.InitInstance();
  return 0;
}
