// The choice of the desktop backend, made once at start-up: VELLORA_DESKTOP names one to force
// it; otherwise the first desktop of the table whose display answers (Wayland on
// $WAYLAND_DISPLAY, then X11 on $DISPLAY), the virtual desktop when none does. A Wayland
// compositor that answers but offers no background layer ends the program with one line on
// standard error, unless VELLORA_DESKTOP names another desktop.
// The desktops are known by their rows in the table of desktops (platform/process/desktop_table.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/desktop_backend.h"
#include "platform/desktop/display_answer.h"
#include "platform/process/desktop_table.h"

namespace platform::process {

// A desktop as the environment offers it.
struct DesktopCandidate {
  std::string name;
  const char* display = nullptr;  // the value of its display variable, may be null
  desktop::DisplayAnswer (*answers)(const char* display) = nullptr;  // null: it needs no display
  const char* unsuitable = nullptr;  // said when its display answers but cannot hold the show
};

struct DesktopChoice {
  std::string name;     // empty when refused
  std::string warning;  // VELLORA_DESKTOP named no desktop (and was ignored)
  std::string refusal;  // a display answered that cannot hold the show: the line to say
};

// The desktop the request leads to: `forced` when it names a candidate (no display is asked);
// else the first candidate, in order, whose display variable is set and whose display answers
// (each asked only when reached); a display that answers but is unsuitable refuses; else
// "virtual". A forced name that names none is reported as a warning and ignored.
DesktopChoice ChooseDesktop(const char* forced, const std::vector<DesktopCandidate>& candidates);

// Makes the backend the environment asks for. Asking for a desktop that cannot run here (the
// display does not answer) says so in one line on standard error and gives the virtual desktop;
// a refusal says its line and ends the process with kNoDesktopExitCode.
std::shared_ptr<desktop::DesktopBackend> MakeChosenDesktop();
inline constexpr int kNoDesktopExitCode = 4;

// Sends a registered message to the shows on the desktop the environment names, by the
// desktop's own transport (on X11: ClientMessages on $DISPLAY), for a process that cannot
// reach a show's socket. How many shows it reached (0: none, or no desktop has a transport).
int PostToShowsOnDesktop(const std::string& name, std::uint32_t wParam, std::int32_t lParam);

}  // namespace platform::process
