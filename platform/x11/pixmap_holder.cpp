/*
 * Creates, recognises and frees pixmaps that outlive the connection that made them.
 * CreateHeldPixmap opens a second connection, makes the pixmap and a witness window carrying a
 * property record, and closes with both retained. Later checks run over the caller's connection
 * and go by that record: HolderAlive compares it with a remembered HeldPixmap, FindHolders
 * collects it from the root's children, and FreeHeld acts only after HolderAlive agrees.
 */
#include "platform/x11/pixmap_holder.h"

#include <X11/Xatom.h>
#include <X11/extensions/XShm.h>
#include <unistd.h>

#include <random>

namespace platform::x11 {
namespace {

constexpr const char* kHolderProperty = "_VELLORA_PIXMAP_HOLDER";
constexpr unsigned long kHolderFields = 3;  // pixmap, show mark, process id

// The holder's record on a window; false when the window is gone or carries none.
bool ReadHolder(XConnection& connection, Window window, HeldPixmap& held) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  // A vanished window raises an X error, so the count from before the request is kept to notice
  // one.
  const unsigned long errorsBefore = connection.ErrorCount();
  const int status = XGetWindowProperty(connection.display(), window, connection.Intern(kHolderProperty), 0,
                                        kHolderFields, False, XA_CARDINAL, &type, &format, &count, &remaining, &data);
  const bool found = status == Success && connection.ErrorCount() == errorsBefore && type == XA_CARDINAL &&
                     format == 32 && count == kHolderFields && data;
  if (found) {
    // Xlib hands back format 32 data as an array of long, even where long has 64 bits, so the
    // record is read and written as unsigned long.
    const auto* fields = reinterpret_cast<const unsigned long*>(data);
    held = HeldPixmap{static_cast<Pixmap>(fields[0]), window, static_cast<std::uint32_t>(fields[1])};
  }
  if (data) XFree(data);
  return found;
}

}  // namespace

std::uint32_t OwnShowMark() {
  // Drawn once per process and kept; zero is skipped, so the mark of a default HeldPixmap never
  // matches it.
  static const std::uint32_t mark = [] {
    std::random_device random;
    std::uint32_t value = 0;
    while (value == 0) value = random() ^ static_cast<std::uint32_t>(::getpid());
    return value;
  }();
  return mark;
}

HeldPixmap CreateHeldPixmap(XConnection& connection, int width, int height, int sharedSegment) {
  // The display string of our own connection reaches the same server.
  auto holder = XConnection::Open(DisplayString(connection.display()));
  if (!holder) return {};
  Display* display = holder->display();
  const auto depth = static_cast<unsigned>(DefaultDepth(display, holder->screen()));
  HeldPixmap held;
  if (sharedSegment >= 0) {
    // The holder attaches the segment itself: the attachment stays with the pixmap.
    XShmSegmentInfo segment{};
    segment.shmid = sharedSegment;
    segment.readOnly = False;
    if (!XShmAttach(display, &segment)) return {};
    // With both the data pointer and shmaddr null, the pixmap starts at offset 0 of the segment.
    held.pixmap = XShmCreatePixmap(display, holder->root(), nullptr, &segment, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), depth);
  } else {
    held.pixmap = XCreatePixmap(display, holder->root(), static_cast<unsigned>(width), static_cast<unsigned>(height),
                                depth);
  }
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  held.witness = XCreateWindow(display, holder->root(), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent,
                               CWOverrideRedirect, &attributes);
  held.showMark = OwnShowMark();
  const unsigned long fields[kHolderFields] = {held.pixmap, held.showMark, static_cast<unsigned long>(::getpid())};
  XChangeProperty(display, held.witness, holder->Intern(kHolderProperty), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(fields), static_cast<int>(kHolderFields));
  // This must come before the connection closes: the default mode would destroy the pixmap and the
  // witness with it.
  XSetCloseDownMode(display, RetainPermanent);
  // X errors arrive asynchronously, so a refusal is known only after this sync. Going back to
  // DestroyAll lets whatever was made, such as a witness without its pixmap, go with the
  // connection.
  if (!holder->SyncWithoutErrors()) {
    XSetCloseDownMode(display, DestroyAll);
    return {};
  }
  return held;  // the holder closes here; the pixmap and its witness stay
}

bool HolderAlive(XConnection& connection, const HeldPixmap& held) {
  if (held.pixmap == None || held.witness == None) return false;
  HeldPixmap found;
  const bool alive = ReadHolder(connection, held.witness, found) && found.pixmap == held.pixmap &&
                     found.showMark == held.showMark;
  connection.SyncWithoutErrors();  // a witness gone is no fault of ours
  return alive;
}

std::vector<HeldPixmap> FindHolders(XConnection& connection) {
  std::vector<HeldPixmap> holders;
  Window rootReturn = None, parent = None;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(connection.display(), connection.root(), &rootReturn, &parent, &children, &count)) return holders;
  for (unsigned i = 0; i < count; ++i) {
    HeldPixmap held;
    // Windows without a record, or gone since the query, are skipped. The mark is not compared
    // here, so a caller that wants one show's holders must check showMark.
    if (ReadHolder(connection, children[i], held)) holders.push_back(held);
  }
  if (children) XFree(children);
  connection.SyncWithoutErrors();
  return holders;
}

void FreeHeld(XConnection& connection, const HeldPixmap& held) {
  // Checked right before the kill, since XKillClient ends whichever client owns the number: a
  // reused one would take down an unrelated program.
  if (!HolderAlive(connection, held)) return;
  // The holder has left with its resources retained: ending it frees them.
  XKillClient(connection.display(), held.witness);
  connection.SyncWithoutErrors();
}

}  // namespace platform::x11
