// Start and end of the GUI realisation, and the bridge between the toolkit's event loop and
// the platform's message queue of the GUI thread.
// The platform's names first: the toolkit's headers define TRUE and FALSE as macros.
#include "platform/wintypes.h"
#include "platform/gui/gui_desktop.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/timer.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/desktop/display_opening.h"
#include "platform/gui/dialog_views.h"
#include "platform/gui/presenters.h"
#include "platform/gui/shell_glue.h"
#include "platform/kernel/kernel.h"
#include "platform/user/dialog.h"
#include "platform/user/queue_integration.h"
#include "platform/user/template_dialogs.h"
#include "platform/user/window_pixels.h"

namespace platform::gui {
namespace {

class GuiApp : public wxApp {
 public:
  bool OnInit() override { return true; }  // no command line of its own
};

// A one-shot timer that runs an action on the GUI thread.
class ActionTimer : public wxTimer {
 public:
  explicit ActionTimer(std::function<void()> action) : action_(std::move(action)) {}
  void Notify() override { action_(); }

 private:
  std::function<void()> action_;
};

// The bridge's state. `wakePending` and `wakeQueued` are touched by any thread; the rest by
// the GUI thread only.
struct Bridge {
  std::atomic<bool> running{false};
  std::atomic<bool> wakePending{false};
  std::atomic<bool> wakeQueued{false};
  DWORD guiThread = 0;
  wxEventLoopBase* waitLoop = nullptr;  // the loop of the platform's current wait, if any
  bool processing = false;
  std::unique_ptr<ActionTimer> platformTimer;  // the platform's next timer while no wait runs
  std::unique_ptr<DialogViews> views;          // the widgets of the dialogs, while the GUI runs
};

Bridge& TheBridge() {
  static auto* bridge = new Bridge();  // outlives every static destructor
  return *bridge;
}

void ProcessPlatformMessages();

void SyncAllViews() {
  if (DialogViews* views = RunningDialogViews()) views->SyncAll();
}

// Any thread: the platform queue of the GUI thread has something new.
void Wake() {
  Bridge& bridge = TheBridge();
  bridge.wakePending = true;
  if (!bridge.running || bridge.wakeQueued.exchange(true) || !wxTheApp) return;
  wxTheApp->CallAfter([] {
    TheBridge().wakeQueued = false;
    ProcessPlatformMessages();
  });
}

// GUI thread: the platform's wait ends; outside a wait (inside a toolkit modal loop or the
// toolkit's own loop) the platform's messages are handled here.
void ProcessPlatformMessages() {
  Bridge& bridge = TheBridge();
  if (bridge.waitLoop && wxEventLoopBase::GetActive() == bridge.waitLoop) {
    bridge.waitLoop->ScheduleExit();
    return;
  }
  if (bridge.processing) return;
  bridge.processing = true;
  bridge.wakePending = false;
  const DWORD next = platform::user::ProcessPendingMessages();
  bridge.processing = false;
  SyncAllViews();
  SyncShellTrayIcons();
  if (next != INFINITE) {
    bridge.platformTimer = std::make_unique<ActionTimer>(ProcessPlatformMessages);
    bridge.platformTimer->StartOnce(static_cast<int>(std::max<DWORD>(next, 1)));
  }
}

// GUI thread, from the platform's GetMessage: runs the toolkit until woken or timed out.
void WaitInToolkit(DWORD timeoutMs) {
  Bridge& bridge = TheBridge();
  SyncAllViews();
  SyncShellTrayIcons();
  if (bridge.wakePending.exchange(false)) return;
  wxGUIEventLoop loop;
  wxEventLoopBase* outer = bridge.waitLoop;
  bridge.waitLoop = &loop;
  std::unique_ptr<ActionTimer> timeout;
  if (timeoutMs != INFINITE) {
    timeout = std::make_unique<ActionTimer>([&loop] {
      if (loop.IsRunning()) loop.ScheduleExit();
    });
    timeout->StartOnce(static_cast<int>(std::clamp<DWORD>(timeoutMs, 1, 0x7FFFFFFF)));
  }
  // A wake that came between the test above and here is queued and ends the loop at once.
  loop.Run();
  bridge.waitLoop = outer;
  bridge.wakePending = false;
}

}  // namespace

bool StartGuiDesktop() {
  Bridge& bridge = TheBridge();
  if (bridge.running) return true;
  const char* choice = std::getenv("VELLORA_DESKTOP");
  if (choice && std::strcmp(choice, "virtual") == 0) return false;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  static int argc = 1;
  static char programName[] = "vellora";
  static char* argv[] = {programName, nullptr};
  // A failed check of the toolkit is reported on standard error, never as a dialog that waits.
  wxSetAssertHandler([](const wxString& file, int line, const wxString& function, const wxString& condition,
                        const wxString& message) {
    std::fprintf(stderr, "toolkit check failed: %s:%d %s: %s %s\n", file.utf8_str().data(), line,
                 function.utf8_str().data(), condition.utf8_str().data(), message.utf8_str().data());
  });
  wxApp::SetInstance(new GuiApp());  // the toolkit owns its application object
  bool started = false;
  {
    std::lock_guard opening(platform::desktop::DisplayOpeningLock());
    started = wxEntryStart(argc, argv);
  }
  if (!started) {
    wxEntryCleanup();
    return false;
  }
  if (!wxTheApp || !wxTheApp->CallOnInit()) {
    wxEntryCleanup();
    return false;
  }
  wxTheApp->SetExitOnFrameDelete(false);
  wxLog::SetLogLevel(wxLOG_Message);  // the toolkit's debugging chatter stays out of the way
  wxTheApp->Bind(wxEVT_IDLE, [](wxIdleEvent& event) {
    SyncAllViews();
    SyncShellTrayIcons();
    event.Skip();
  });
  bridge.guiThread = GetCurrentThreadId();
  bridge.running = true;
  bridge.views = std::make_unique<DialogViews>();
  platform::user::SetDialogBuilder(DialogViews::Build);
  InstallPresenters();
  InstallShellGlue();
  platform::user::SetWindowPixelsListener([](HWND) { Wake(); });
  platform::user::SetMessageArrivalCallback(bridge.guiThread, Wake);
  platform::user::SetMessageWaitHook(bridge.guiThread, WaitInToolkit);
  return true;
}

void StopGuiDesktop() {
  Bridge& bridge = TheBridge();
  if (!bridge.running) return;
  platform::user::SetMessageWaitHook(bridge.guiThread, nullptr);
  platform::user::SetMessageArrivalCallback(bridge.guiThread, nullptr);
  platform::user::SetWindowPixelsListener(nullptr);
  RemovePresenters();
  RemoveShellGlue();
  platform::user::InstallTemplateDialogBuilder();
  bridge.platformTimer.reset();
  bridge.views.reset();
  bridge.running = false;
  wxEntryCleanup();
}

bool GuiDesktopRunning() { return TheBridge().running; }

DialogViews* RunningDialogViews() { return TheBridge().views.get(); }

void SyncViews() { SyncAllViews(); }

void PumpEvents(int milliseconds) {
  if (!GuiDesktopRunning()) return;
  wxGUIEventLoop loop;
  ActionTimer stop([&loop] {
    if (loop.IsRunning()) loop.ScheduleExit();
  });
  stop.StartOnce(std::max(milliseconds, 1));
  loop.Run();
  SyncAllViews();
}


}  // namespace platform::gui
