// The choice of the desktop backend, made once at start-up: VELLORA_DESKTOP=virtual or =x11
// forces it; otherwise the X11 desktop when $DISPLAY answers, the virtual desktop when not.
#pragma once

#include <memory>
#include <string>

#include "platform/desktop/desktop_backend.h"

namespace platform::process {

enum class DesktopKind { Virtual, X11 };

// What the environment asks for.
struct DesktopRequest {
  const char* forced = nullptr;   // VELLORA_DESKTOP, may be null
  const char* display = nullptr;  // $DISPLAY, may be null
};
// The kind the request leads to; `displayAnswers` is asked only when nothing is forced and
// $DISPLAY is set. An unknown VELLORA_DESKTOP value is reported on `warning` and ignored.
DesktopKind ChooseDesktopKind(const DesktopRequest& request, bool (*displayAnswers)(const char* display),
                              std::string* warning);

// Makes the backend the environment asks for. Asking for the X11 desktop where it cannot run
// (not built, or the display does not answer) says so in one line on standard error and gives
// the virtual desktop.
std::shared_ptr<desktop::DesktopBackend> MakeChosenDesktop();

}  // namespace platform::process
