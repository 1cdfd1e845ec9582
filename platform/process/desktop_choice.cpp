#include "platform/process/desktop_choice.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/virtual/virtual_desktop.h"
#if __has_include("platform/x11/x11_desktop.h")
#include "platform/x11/x11_desktop.h"
#define VELLORA_HAVE_X11_DESKTOP 1
#endif

namespace platform::process {
namespace {

bool XDisplayAnswers(const char* display) {
  Display* opened = XOpenDisplay(display);
  if (!opened) return false;
  XCloseDisplay(opened);
  return true;
}

std::shared_ptr<desktop::DesktopBackend> MakeX11OrVirtual(const char* display) {
#ifdef VELLORA_HAVE_X11_DESKTOP
  if (auto x11 = x11::OpenX11Desktop(display)) return x11;
  std::fprintf(stderr, "vellora: the X11 desktop could not be opened on display \"%s\"; running on the virtual desktop\n",
               display ? display : "");
#else
  (void)display;
  std::fputs("vellora: the X11 desktop is not built yet; running on the virtual desktop\n", stderr);
#endif
  return std::make_shared<virtual_desktop::VirtualDesktop>();
}

std::shared_ptr<desktop::DesktopBackend> MakeDefaultDesktop() { return MakeChosenDesktop(); }

// Whoever reads the desktop before the start-up installed one gets the chosen desktop.
const bool kDefaultFactoryInstalled = [] {
  desktop::SetDefaultBackendFactory(&MakeDefaultDesktop);
  return true;
}();

}  // namespace

DesktopKind ChooseDesktopKind(const DesktopRequest& request, bool (*displayAnswers)(const char* display),
                              std::string* warning) {
  if (request.forced && *request.forced) {
    if (std::strcmp(request.forced, "virtual") == 0) return DesktopKind::Virtual;
    if (std::strcmp(request.forced, "x11") == 0) return DesktopKind::X11;
    if (warning) {
      *warning = std::string("vellora: VELLORA_DESKTOP=") + request.forced +
                 " names no desktop (virtual or x11); choosing by $DISPLAY";
    }
  }
  if (request.display && *request.display && displayAnswers(request.display)) return DesktopKind::X11;
  return DesktopKind::Virtual;
}

std::shared_ptr<desktop::DesktopBackend> MakeChosenDesktop() {
  const DesktopRequest request{std::getenv("VELLORA_DESKTOP"), std::getenv("DISPLAY")};
  std::string warning;
  const DesktopKind kind = ChooseDesktopKind(request, &XDisplayAnswers, &warning);
  if (!warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
  if (kind == DesktopKind::X11) return MakeX11OrVirtual(request.display);
  return std::make_shared<virtual_desktop::VirtualDesktop>();
}

}  // namespace platform::process
