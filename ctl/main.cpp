// vellora-ctl: commands to a running Vellora, and its settings.
#include <iostream>

#include "ctl/ctl_commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return RunCtl(arguments, std::cout, std::cerr);
}
