/*
 * Uses an X selection as the lock on a display. Take looks up the selection's owner and either
 * shares the display, refuses, or makes a window of its own, writes process and session on it and
 * only then asks for the selection. That order matters, because another show may read both
 * properties as soon as the server names an owner. The claim keeps the connection and the window,
 * so destroying the claim gives the display up.
 */
#include "platform/x11/show_claim.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <cstdlib>

namespace platform::x11 {
namespace {

constexpr const char* kPidProperty = "_VELLORA_SHOW_PID";
constexpr const char* kSessionProperty = "_VELLORA_SHOW_SESSION";

// User 1000 with /run/user/1000 gives "1000:/run/user/1000", and "1000:" when the variable is
// unset.
std::string OwnSession() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return std::to_string(::getuid()) + ":" + (runtime ? runtime : "");
}

// Empty when the property is absent or of another type. That never matches OwnSession, whose text
// always has a colon. The length 1024 counts 32-bit units, so up to 4096 bytes are read.
std::string OwnerSession(XConnection& connection, Window owner) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::string session;
  if (XGetWindowProperty(connection.display(), owner, connection.Intern(kSessionProperty), 0, 1024, False, XA_STRING,
                         &type, &format, &count, &remaining, &data) == Success &&
      type == XA_STRING && format == 8 && data) {
    session.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data) XFree(data);
  connection.SyncWithoutErrors();
  return session;
}

Atom SelectionOf(XConnection& connection) {
  return connection.Intern(("_VELLORA_SHOW_S" + std::to_string(connection.screen())).c_str());
}

// The process named on the owner window; 0 when it names none (or the window went meanwhile).
pid_t OwnerProcess(XConnection& connection, Window owner) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  pid_t pid = 0;
  if (XGetWindowProperty(connection.display(), owner, connection.Intern(kPidProperty), 0, 1, False, XA_CARDINAL, &type,
                         &format, &count, &remaining, &data) == Success &&
      type == XA_CARDINAL && format == 32 && count == 1 && data) {
    // Xlib returns format 32 items as unsigned longs, even where a long has 64 bits.
    pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
  }
  // Xlib may hand out a buffer even when the type or format test fails, so it is freed on every
  // path.
  if (data) XFree(data);
  connection.SyncWithoutErrors();  // an owner gone meanwhile is no fault
  return pid;
}

}  // namespace

ShowClaim::Outcome ShowClaim::Take(const std::string& displayName) {
  auto connection = XConnection::Open(displayName);
  if (!connection) return {};
  Display* display = connection->display();
  const Atom selection = SelectionOf(*connection);
  const Window current = XGetSelectionOwner(display, selection);
  if (current != None) {
    const pid_t holder = OwnerProcess(*connection, current);
    if (holder == ::getpid() || OwnerSession(*connection, current) == OwnSession()) {
      // With a null connection Holds() is false and the destructor has nothing to undo.
      return Outcome{std::make_unique<ShowClaim>(nullptr, None), 0, false};
    }
    // An owner that names no process is not a show's claim being made: it is refused as well.
    return Outcome{nullptr, holder, true};
  }
  // The window is never mapped; it exists to own the selection and carry the two properties.
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  const Window owner = XCreateWindow(display, connection->root(), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent,
                                     CWOverrideRedirect, &attributes);
  // Xlib reads format 32 data as longs, so a pointer to a pid_t would be too narrow on 64-bit
  // systems.
  const unsigned long pid = static_cast<unsigned long>(::getpid());
  XChangeProperty(display, owner, connection->Intern(kPidProperty), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  const std::string session = OwnSession();
  XChangeProperty(display, owner, connection->Intern(kSessionProperty), XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(session.data()), static_cast<int>(session.size()));
  XSetSelectionOwner(display, selection, owner, CurrentTime);
  // Two shows starting at once: the one the server names last holds it; the other is refused.
  const Window now = XGetSelectionOwner(display, selection);
  if (now != owner) {
    XDestroyWindow(display, owner);
    const pid_t holder = now != None ? OwnerProcess(*connection, now) : 0;
    return Outcome{nullptr, holder, true};
  }
  return Outcome{std::make_unique<ShowClaim>(std::move(connection), owner), 0, false};
}

ShowClaim::ShowClaim(std::unique_ptr<XConnection> connection, Window owner)
    : connection_(std::move(connection)), owner_(owner) {}

// Destroying the owner window clears the selection. XSync waits until the server has done it, so a
// show started next finds no owner.
ShowClaim::~ShowClaim() {
  if (!connection_) return;
  XDestroyWindow(connection_->display(), owner_);
  XSync(connection_->display(), False);
}

}  // namespace platform::x11
