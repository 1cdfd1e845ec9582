// The X11 desktop's event thread, on a connection of its own: XInput 2 raw pointer, wheel and
// key events of every master device (reported only while the pointer is over the bare
// desktop), the active window, the work area, another program's wallpaper or desktop window,
// RandR screen changes (the root's new size at once, the mode once it has settled), and
// registered messages from other processes on a hidden window of ours.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/x11/desktop_event_sink.h"
#include "platform/x11/screen_mode.h"
#include "platform/x11/x_connection.h"

namespace platform::x11 {

struct DesktopStatus {
  ScreenMode mode;
  RECT workArea{};
  bool desktopActive = true;
  bool foreignWallpaper = false;
  Pixmap foreignPixmap = None;  // the other program's, while foreignWallpaper
  bool coveredByDesktopWindow = false;
  bool rawInput = false;  // XInput 2 raw events are selected
  bool compositingManager = false;  // a compositing manager owns the screen's _NET_WM_CM_S selection
};

class DesktopEvents {
 public:
  struct Options {
    // A screen change is reported once no further change came for this long.
    std::chrono::milliseconds settleTime{250};
    // Whether a pixmap named by _XROOTPMAP_ID is ours (not another program's wallpaper).
    std::function<bool(Pixmap)> isOurPixmap;
    // Whether a notice of a change of _XROOTPMAP_ID is of a change of ours (consumed); a change
    // another program made is another program's wallpaper, whatever pixmap it names.
    std::function<bool()> takeOwnRootChange;
  };
  // Null when the display does not answer. The sink must outlive the object.
  static std::unique_ptr<DesktopEvents> Start(const std::string& displayName, DesktopEventSink& sink, Options options);
  DesktopEvents(std::unique_ptr<XConnection> connection, DesktopEventSink& sink, Options options);
  ~DesktopEvents();
  DesktopEvents(const DesktopEvents&) = delete;
  DesktopEvents& operator=(const DesktopEvents&) = delete;

  // The state as last seen; still answered after Stop.
  DesktopStatus CurrentStatus() const;
  // Ends the thread and closes the connection (the destructor does it too).
  void Stop();
  Window MessageWindow() const { return messageWindow_; }

 private:
  void SelectEvents();
  bool SelectRawInput();
  void ReadInitialState();  // before the thread starts
  void Run();
  void Handle(XEvent& event);
  void HandleRawEvent(XEvent& event);
  void HandleProperty(const XPropertyEvent& event);
  void HandleClientMessage(const XClientMessageEvent& event);
  void ReportPendingMotion();
  void CheckWorkArea();
  void CheckActivation();
  Pixmap ReadPublishedPixmap();
  // `changedByOther`: another program has just written the property.
  void CheckWallpaper(bool changedByOther = false);
  void CheckDesktopWindow();
  void CheckScreenMode();
  void CheckCompositingManager();
  bool PointerOverBareDesktop(POINT& at);
  std::string AtomName(Atom atom);

  std::unique_ptr<XConnection> connection_;  // the event thread's, after the constructor; null after Stop
  std::mutex stopLock_;                      // one Stop at a time
  DesktopEventSink& sink_;
  Options options_;
  Window messageWindow_ = None;
  int xiOpcode_ = -1;
  int randrEventBase_ = -1;
  int xfixesEventBase_ = -1;  // -1: no XFixes, the compositing manager is looked at once
  Atom compositorSelection_ = None;
  Atom rootPixmapAtom_, workAreaAtom_, currentDesktopAtom_, activeWindowAtom_;
  std::map<Atom, std::string> atomNames_;  // the event thread's
  bool motionPending_ = false;             // the event thread's
  std::chrono::steady_clock::time_point screenChangeDue_{};  // the event thread's
  bool screenChangePending_ = false;       // the event thread's
  bool coverReported_ = false;             // the event thread's: said once on standard error

  mutable std::mutex statusLock_;
  DesktopStatus status_;  // guarded by statusLock_

  int wakePipe_[2] = {-1, -1};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace platform::x11
