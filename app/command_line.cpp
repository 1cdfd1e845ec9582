/*
 * Only the first argument is ever looked at, and its outcome decides whether the program goes on
 * or ends. The texts go to the two streams the caller passes in and the status goes back as the
 * result, so nothing here ends the process itself.
 */
#include "app/command_line.h"

#include "app/version.h"

namespace {

constexpr const char* kUsage =
    "Usage: vellora [--help | --version]\n"
    "\n"
    "Shows every picture of one folder (subfolders included) on the desktop background, one\n"
    "after another, with transition effects, and lives as a tray icon whose Options dialog\n"
    "chooses the folder. Without a display it runs on a virtual desktop and keeps the screen\n"
    "as desktop.png in $XDG_RUNTIME_DIR/vellora/. Ctrl+C, SIGTERM or the tray's Quit end it.\n"
    "\n"
    "Options:\n"
    "  -h, --help       print this text and end\n"
    "  -V, --version    print the version and end\n"
    "\n"
    "Settings live in ~/.config/vellora/user.reg; vellora-ctl reads and writes them and steers\n"
    "a running show. Environment: VELLORA_DESKTOP=virtual|x11|wayland chooses the desktop,\n"
    "VELLORA_SNAPSHOT_DIR the virtual desktop's snapshot folder, VELLORA_VIRTUAL_MONITORS its\n"
    "monitors (1280x1024+0+0,1024x768+1280+0). See vellora(1).\n";

}  // namespace

std::optional<int> AnswerCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                     std::ostream& error) {
  // In order, as the usual tools do: the first argument decides.
  if (arguments.empty()) return std::nullopt;
  const std::string& first = arguments.front();
  if (first == "--help" || first == "-h") {
    out << kUsage;
    return 0;
  }
  // Later arguments are not looked at: "--version junk" still prints the version and answers 0.
  if (first == "--version" || first == "-V") {
    out << vellora::VersionText() << "\n";
    return 0;
  }
  // A lone "-" has size 1 and so counts as an unexpected argument, while "-x" is an unknown
  // option. The size test also keeps an empty argument from being indexed.
  const bool option = first.size() > 1 && first[0] == '-';
  error << "vellora: " << (option ? "unknown option" : "unexpected argument") << " \"" << first << "\"\n\n"
        << kUsage;
  return kUsageErrorStatus;
}
