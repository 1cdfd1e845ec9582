/*
 * Follows the X server on a connection of its own and turns what it hears into calls on the sink
 * and a status that other threads may copy. The constructor selects events, reads the first state
 * and then starts the thread. The thread empties the event queue, reports merged pointer motion,
 * looks at a changed screen once it has settled, and then sleeps in poll. The state checks read
 * the server afresh, store the result under the status lock and make any call on the sink after
 * releasing it. Stop wakes and joins the thread before it closes the connection.
 */
#include "platform/x11/desktop_events.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>

#include "platform/user/user_constants.h"
#include "platform/x11/desktop_properties.h"
#include "platform/x11/message_window.h"

namespace platform::x11 {
namespace {

constexpr int kWheelNotch = 120;

// Gives 0 for a key the desktop does not report, which HandleRawEvent takes as nothing to do.
UINT VirtualKeyOf(KeySym keysym) {
  switch (keysym) {
    case XK_space: return VK_SPACE;
    case XK_Page_Up: return VK_PRIOR;
    case XK_Page_Down: return VK_NEXT;
    default: return 0;
  }
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

std::unique_ptr<DesktopEvents> DesktopEvents::Start(const std::string& displayName, DesktopEventSink& sink,
                                                    Options options) {
  auto connection = XConnection::Open(displayName);
  if (!connection) return nullptr;
  return std::make_unique<DesktopEvents>(std::move(connection), sink, std::move(options));
}

// The atoms are interned through connection_ in the initialiser list, so connection_ must stay
// declared before them in the class.
DesktopEvents::DesktopEvents(std::unique_ptr<XConnection> connection, DesktopEventSink& sink, Options options)
    : connection_(std::move(connection)),
      sink_(sink),
      options_(std::move(options)),
      rootPixmapAtom_(connection_->Intern("_XROOTPMAP_ID")),
      workAreaAtom_(connection_->Intern("_NET_WORKAREA")),
      currentDesktopAtom_(connection_->Intern("_NET_CURRENT_DESKTOP")),
      activeWindowAtom_(connection_->Intern("_NET_ACTIVE_WINDOW")) {
  messageWindow_ = CreateMessageWindow(*connection_);
  // Events are selected before the state is read: a change that falls between the two is then
  // queued for the thread and not lost.
  SelectEvents();
  ReadInitialState();
  // Neither end blocks. A value of -1 stands for no pipe, which Run and Stop both test for.
  if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe_[0] = wakePipe_[1] = -1;
  // The thread starts last, because Run uses everything set up above and from here on the
  // connection belongs to it.
  thread_ = std::thread([this] { Run(); });
}

DesktopEvents::~DesktopEvents() { Stop(); }

void DesktopEvents::Stop() {
  // A second caller waits here until the first has finished, then finds no connection and returns.
  // Stop must not be called from a sink call on the event thread, which would then try to join
  // itself.
  std::lock_guard guard(stopLock_);
  if (!connection_) return;
  // The flag is set before the byte is written, so the thread sees it when poll returns.
  stopping_.store(true);
  if (wakePipe_[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wakePipe_[1], &byte, 1);
  }
  if (thread_.joinable()) thread_.join();
  // Only after the join is the connection free for this thread to use, and the pipe free to close.
  XDestroyWindow(connection_->display(), messageWindow_);
  for (int& fd : wakePipe_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  connection_.reset();
}

DesktopStatus DesktopEvents::CurrentStatus() const {
  std::lock_guard guard(statusLock_);
  return status_;
}

// ---- Set-up -------------------------------------------------------------------------------------

void DesktopEvents::SelectEvents() {
  Display* display = connection_->display();
  // Property changes tell of the wallpaper, work area and active window; substructure events tell
  // of the root's children being mapped, unmapped and destroyed.
  XSelectInput(display, connection_->root(), PropertyChangeMask | SubstructureNotifyMask);
  int errorBase = 0;
  if (XRRQueryExtension(display, &randrEventBase_, &errorBase)) {
    XRRSelectInput(display, connection_->root(), RRScreenChangeNotifyMask);
  } else {
    // Extension events are numbered from a base the server hands out. A base of -1 makes Handle
    // skip the comparison when the extension is absent.
    randrEventBase_ = -1;
  }
  // A compositing manager owns _NET_WM_CM_S<screen>: its coming and going is an owner change.
  compositorSelection_ = connection_->Intern(("_NET_WM_CM_S" + std::to_string(connection_->screen())).c_str());
  if (XFixesQueryExtension(display, &xfixesEventBase_, &errorBase)) {
    // The three masks cover a manager that takes or gives up the selection, one whose window is
    // destroyed and one whose connection ends, so a crash is noticed too.
    XFixesSelectSelectionInput(display, connection_->root(), compositorSelection_,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
  } else {
    xfixesEventBase_ = -1;
  }
  const bool raw = SelectRawInput();
  std::lock_guard guard(statusLock_);
  status_.rawInput = raw;
}

bool DesktopEvents::SelectRawInput() {
  Display* display = connection_->display();
  int event = 0, error = 0;
  // The opcode is kept because Handle recognises raw input by it: these events share the type
  // GenericEvent with other extensions.
  if (!XQueryExtension(display, "XInputExtension", &xiOpcode_, &event, &error)) return false;
  // A client must announce the XInput version it speaks before it selects events; 2.0 is asked
  // for.
  int major = 2, minor = 0;
  if (XIQueryVersion(display, &major, &minor) != Success) return false;
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawMotion);
  XISetMask(bits, XI_RawButtonPress);
  XISetMask(bits, XI_RawKeyPress);
  // Only master devices are asked for, so one physical action is not heard again from the device
  // behind the master.
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  XISelectEvents(display, connection_->root(), &mask, 1);
  // X errors arrive later than the request that caused them, so whether the selection worked is
  // known only after a sync.
  return connection_->SyncWithoutErrors();
}

void DesktopEvents::ReadInitialState() {
  DesktopStatus initial;
  initial.mode = ReadScreenMode(*connection_);
  initial.workArea = ReadWorkArea(*connection_);
  initial.desktopActive = DesktopIsActive(*connection_, ReadActiveWindow(*connection_));
  {
    std::lock_guard guard(statusLock_);
    // The whole status is replaced here, so the flag SelectEvents has already stored must be
    // carried over.
    initial.rawInput = status_.rawInput;
    status_ = initial;
  }
  // These checks compare with the status just stored, so they come after it. They may call the
  // sink on the constructing thread, before the event thread exists, so the sink must be ready by
  // then.
  CheckWallpaper();
  CheckDesktopWindow();
  CheckCompositingManager();
}

// ---- The event thread -----------------------------------------------------------------------------

void DesktopEvents::Run() {
  Display* display = connection_->display();
  const int xfd = ConnectionNumber(display);
  while (!stopping_.load()) {
    // The queue must be empty before poll, which sees only the socket and not events Xlib has
    // already read from it.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      Handle(event);
    }
    // Done after the queue is drained, so a burst of 50 motion events costs one pointer query and
    // at most one PointerMoved.
    ReportPendingMotion();
    // The pointer query may have read events into the queue: they are not on the socket any more.
    if (XQLength(display) > 0) continue;
    int timeoutMs = -1;
    if (screenChangePending_) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= screenChangeDue_) {
        screenChangePending_ = false;
        CheckScreenMode();
        // Reading the mode talks to the server and may have queued events, so the loop starts over
        // before it sleeps.
        continue;
      }
      // The cast drops the fraction, so 1 is added: with 4.7 ms left poll waits 5 ms. With 0.3 ms
      // left the timeout would otherwise be 0 and the loop would spin until the time is due.
      timeoutMs = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(screenChangeDue_ - now).count() + 1);
    }
    pollfd fds[2] = {{xfd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    ::poll(fds, wakePipe_[0] >= 0 ? 2 : 1, timeoutMs);
  }
}

void DesktopEvents::Handle(XEvent& event) {
  if (event.type == GenericEvent && event.xcookie.extension == xiOpcode_) {
    HandleRawEvent(event);
    return;
  }
  if (randrEventBase_ >= 0 && event.type == randrEventBase_ + RRScreenChangeNotify) {
    // This updates the screen size Xlib keeps, so it must come before DisplayWidth and
    // DisplayHeight, which would otherwise give the old size.
    XRRUpdateConfiguration(&event);
    // The server has already repainted the root from its old background: that goes at once.
    sink_.ScreenResized(DisplayWidth(connection_->display(), connection_->screen()),
                        DisplayHeight(connection_->display(), connection_->screen()));
    screenChangePending_ = true;
    // Each further change moves the time on: with a settle time of 300 ms, changes at 0 and 100 ms
    // lead to one check at about 400 ms.
    screenChangeDue_ = std::chrono::steady_clock::now() + options_.settleTime;
    return;
  }
  if (xfixesEventBase_ >= 0 && event.type == xfixesEventBase_ + XFixesSelectionNotify) {
    CheckCompositingManager();
    return;
  }
  switch (event.type) {
    case PropertyNotify:
      if (event.xproperty.window == connection_->root()) HandleProperty(event.xproperty);
      break;
    case ClientMessage:
      if (event.xclient.window == messageWindow_) HandleClientMessage(event.xclient);
      break;
    case MapNotify:
    case UnmapNotify:
      CheckDesktopWindow();
      break;
    case DestroyNotify:
      // Ending a wallpaper's holder (the setters' hand-over) destroys its witness: what the
      // root names now is looked at again, whoever owns that number now.
      sink_.WindowDestroyed(event.xdestroywindow.window);
      CheckDesktopWindow();
      CheckWallpaper();
      break;
    default:
      break;
  }
}

void DesktopEvents::HandleRawEvent(XEvent& event) {
  Display* display = connection_->display();
  // Data fetched here must be given back with XFreeEventData, so the cases below leave by break
  // and not by return.
  if (!XGetEventData(display, &event.xcookie)) return;
  const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
  POINT at{};
  switch (event.xcookie.evtype) {
    case XI_RawMotion:
      // Only a flag is set; ReportPendingMotion asks for the position later, once for the whole
      // burst.
      motionPending_ = true;
      break;
    case XI_RawButtonPress:
      // X reports the wheel as buttons: 4 is a notch away from the user, 5 a notch towards.
      // PointerOverBareDesktop also fills in the position passed on.
      if ((raw->detail == 4 || raw->detail == 5) && PointerOverBareDesktop(at)) {
        sink_.WheelTurned(raw->detail == 4 ? kWheelNotch : -kWheelNotch, at);
      }
      break;
    case XI_RawKeyPress: {
      // Group 0 and level 0 give the key without modifiers, so Shift with Page Down still counts
      // as Page Down.
      const KeySym keysym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(raw->detail), 0, 0);
      const UINT key = VirtualKeyOf(keysym);
      // Keys typed into another program are its own: they count only while the bare desktop
      // has the keyboard (the wheel counts whatever has it).
      if (key != 0 && PointerOverBareDesktop(at) && DesktopHasKeyboardFocus(*connection_)) sink_.KeyPressed(key, at);
      break;
    }
    default:
      break;
  }
  XFreeEventData(display, &event.xcookie);
}

void DesktopEvents::ReportPendingMotion() {
  if (!motionPending_) return;
  motionPending_ = false;
  POINT at{};
  if (PointerOverBareDesktop(at)) sink_.PointerMoved(at);
}

bool DesktopEvents::PointerOverBareDesktop(POINT& at) {
  Window rootReturn = None, child = None;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  unsigned mask = 0;
  // The child is the root's own child under the pointer, so None means bare desktop. Another
  // program's desktop window counts as a window here. The position is written whatever the answer.
  const Bool sameScreen = XQueryPointer(connection_->display(), connection_->root(), &rootReturn, &child, &rootX,
                                        &rootY, &winX, &winY, &mask);
  at = POINT{rootX, rootY};
  return sameScreen && child == None;
}

void DesktopEvents::HandleProperty(const XPropertyEvent& event) {
  if (event.atom == rootPixmapAtom_) {
    // The callback is asked once for each change of this property, and true means the change was
    // ours. Without a callback the change is not marked as another's, and CheckWallpaper judges by
    // the pixmap alone.
    CheckWallpaper(options_.takeOwnRootChange && !options_.takeOwnRootChange());
  } else if (event.atom == workAreaAtom_ || event.atom == currentDesktopAtom_) {
    CheckWorkArea();
  } else if (event.atom == activeWindowAtom_) {
    CheckActivation();
  }
}

void DesktopEvents::HandleClientMessage(const XClientMessageEvent& event) {
  if (event.format != 32) return;
  const std::string name = AtomName(event.message_type);
  if (name.empty()) return;
  // Xlib hands 32-bit items over as longs, which may be 64 bits wide; the casts bring them back,
  // so an item of 0xFFFFFFFF arrives as an lParam of -1.
  sink_.RegisteredMessage(name, static_cast<std::uint32_t>(event.data.l[0]), static_cast<std::int32_t>(event.data.l[1]));
}

std::string DesktopEvents::AtomName(Atom atom) {
  auto known = atomNames_.find(atom);
  if (known != atomNames_.end()) return known->second;
  char* name = XGetAtomName(connection_->display(), atom);
  std::string text = name ? name : "";
  if (name) XFree(name);
  // An atom's name does not change while the server runs, so each atom is asked for once. A failed
  // lookup is kept as an empty name and not tried again.
  atomNames_.emplace(atom, text);
  return text;
}

// ---- State checks (on the event thread, and once before it starts) --------------------------------

void DesktopEvents::CheckWorkArea() {
  const RECT area = ReadWorkArea(*connection_);
  {
    std::lock_guard guard(statusLock_);
    if (SameRect(area, status_.workArea)) return;
    status_.workArea = area;
  }
  sink_.WorkAreaChanged(area);
}

void DesktopEvents::CheckActivation() {
  const bool active = DesktopIsActive(*connection_, ReadActiveWindow(*connection_));
  {
    std::lock_guard guard(statusLock_);
    if (active == status_.desktopActive) return;
    status_.desktopActive = active;
  }
  sink_.ActivationChanged(active);
}

// The pixmap _XROOTPMAP_ID names, None when there is none.
Pixmap DesktopEvents::ReadPublishedPixmap() {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  Pixmap published = None;
  if (XGetWindowProperty(connection_->display(), connection_->root(), rootPixmapAtom_, 0, 1, False, XA_PIXMAP, &type,
                         &format, &count, &remaining, &data) == Success &&
      type == XA_PIXMAP && format == 32 && count == 1 && data) {
    // Xlib returns format 32 data as an array of longs, even where a long has 64 bits, so it is
    // read as unsigned long and not as a 32-bit integer.
    published = static_cast<Pixmap>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data) XFree(data);
  return published;
}

void DesktopEvents::CheckWallpaper(bool changedByOther) {
  auto isForeign = [&](Pixmap pixmap) {
    // A change known to be another's makes the pixmap foreign even if its number is one of ours,
    // since the server can reuse numbers. Without an isOurPixmap callback any pixmap counts as
    // foreign.
    return pixmap != None && (changedByOther || !(options_.isOurPixmap && options_.isOurPixmap(pixmap)));
  };
  Pixmap published = ReadPublishedPixmap();
  // Our presenter may have been replacing its pixmap while we read: once it says the pixmap is
  // not its own, it has finished, and a second read is the settled answer.
  if (isForeign(published)) published = ReadPublishedPixmap();
  const bool foreign = isForeign(published);
  {
    std::lock_guard guard(statusLock_);
    const Pixmap foreignPixmap = foreign ? published : None;
    // The pixmap is compared as well as the flag, so one foreign wallpaper replacing another is
    // reported again with true.
    const bool same = foreign == status_.foreignWallpaper && foreignPixmap == status_.foreignPixmap;
    status_.foreignWallpaper = foreign;
    status_.foreignPixmap = foreignPixmap;
    if (same) return;
  }
  sink_.ForeignWallpaperChanged(foreign);
}

void DesktopEvents::CheckDesktopWindow() {
  const Window covering = FindCoveringDesktopWindow(*connection_);
  const bool covered = covering != None;
  {
    std::lock_guard guard(statusLock_);
    // Only whether the root is covered is compared: one covering window replacing another is not
    // reported.
    if (covered == status_.coveredByDesktopWindow) return;
    status_.coveredByDesktopWindow = covered;
  }
  // The message is printed once in this object's life, however often such a window comes and goes.
  if (covered && !coverReported_) {
    coverReported_ = true;
    std::fprintf(stderr,
                 "vellora: another program's desktop window (0x%lx) covers the root window; the pictures shown "
                 "on the root cannot be seen while it is there\n",
                 static_cast<unsigned long>(covering));
  }
  sink_.DesktopWindowChanged(covered);
}

// Only the status records this; the sink is not called.
void DesktopEvents::CheckCompositingManager() {
  const bool running = XGetSelectionOwner(connection_->display(), compositorSelection_) != None;
  std::lock_guard guard(statusLock_);
  status_.compositingManager = running;
}

void DesktopEvents::CheckScreenMode() {
  const ScreenMode mode = ReadScreenMode(*connection_);
  bool changed = false;
  {
    std::lock_guard guard(statusLock_);
    changed = !(mode == status_.mode);
    status_.mode = mode;
  }
  if (changed) sink_.ModeChanged(mode);
  // The work area is read even when the mode turned out the same, and after ModeChanged, so the
  // sink hears the new size before the area within it.
  CheckWorkArea();
}

}  // namespace platform::x11
