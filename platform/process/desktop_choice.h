// The choice of the desktop backend, made once at start-up: VELLORA_DESKTOP=virtual or =x11
// forces it; otherwise the X11 desktop when $DISPLAY answers, the virtual desktop when not.
// The desktops are known by their rows in the table of desktops (platform/process/desktop_table.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/desktop_backend.h"
#include "platform/process/desktop_table.h"

namespace platform::process {

// What the environment asks for.
struct DesktopRequest {
  const char* forced = nullptr;   // VELLORA_DESKTOP, may be null
  const char* display = nullptr;  // $DISPLAY, may be null
};
// The name of the desktop the request leads to: the forced name when it is one of `known`;
// else "x11" when $DISPLAY is set and `displayAnswers` (null: the X11 desktop is not built)
// says it answers, asked only then; else "virtual". A forced name that is not known is
// reported on `warning` and ignored.
std::string ChooseDesktopName(const DesktopRequest& request, const std::vector<std::string>& known,
                              bool (*displayAnswers)(const char* display), std::string* warning);

// Makes the backend the environment asks for. Asking for a desktop that cannot run here (the
// display does not answer) says so in one line on standard error and gives the virtual desktop.
std::shared_ptr<desktop::DesktopBackend> MakeChosenDesktop();

// Sends a registered message to the shows on the desktop the environment names, by the
// desktop's own transport (on X11: ClientMessages on $DISPLAY), for a process that cannot
// reach a show's socket. How many shows it reached (0: none, or no desktop has a transport).
int PostToShowsOnDesktop(const std::string& name, std::uint32_t wParam, std::int32_t lParam);

}  // namespace platform::process
