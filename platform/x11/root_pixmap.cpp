#include "platform/x11/root_pixmap.h"

#include <X11/Xatom.h>
#include <X11/extensions/XShm.h>

#include <string>

namespace platform::x11 {

RootPixmap::RootPixmap(XConnection& connection)
    : connection_(connection),
      rootPixmapAtom_(connection.Intern("_XROOTPMAP_ID")),
      setterPixmapAtom_(connection.Intern("ESETROOT_PMAP_ID")),
      ownPixmapAtom_(connection.Intern("_VELLORA_ROOTPMAP_ID")) {}

bool RootPixmap::IsOurs(Pixmap pixmap) const {
  if (pixmap == None) return false;
  if (pixmap == pixmap_ || pixmap == shown_) return true;
  // Before our first frame, a picture an earlier run of ours left. (Later the note names only
  // pixmaps we have freed, whose numbers other programs may get again.)
  return pixmap_ == None && pixmap == ReadPixmapProperty(ownPixmapAtom_);
}

Pixmap RootPixmap::ReadPixmapProperty(Atom property) const {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  Pixmap pixmap = None;
  if (XGetWindowProperty(connection_.display(), connection_.root(), property, 0, 1, False, XA_PIXMAP, &type, &format,
                         &count, &remaining, &data) == Success &&
      type == XA_PIXMAP && format == 32 && count == 1 && data) {
    pixmap = static_cast<Pixmap>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data) XFree(data);
  return pixmap;
}

Pixmap RootPixmap::PublishedPixmap() const { return ReadPixmapProperty(rootPixmapAtom_); }
Pixmap RootPixmap::SetterPixmap() const { return ReadPixmapProperty(setterPixmapAtom_); }

void RootPixmap::FreePreviousOwner() {
  const Pixmap published = PublishedPixmap();
  // An earlier run's picture is freed like any other; the ones in use now are not.
  if (published == None || published != SetterPixmap() || published == pixmap_ || published == shown_) return;
  // Its owner has left with its resources retained: freeing them frees the pixmap.
  XKillClient(connection_.display(), published);
  connection_.SyncWithoutErrors();  // a pixmap already gone is no fault of ours
}

Pixmap RootPixmap::CreateRetained(int width, int height, int sharedSegment) {
  // The display string of our own connection reaches the same server.
  auto holder = XConnection::Open(DisplayString(connection_.display()));
  if (!holder) return None;
  Display* display = holder->display();
  const auto depth = static_cast<unsigned>(DefaultDepth(display, holder->screen()));
  Pixmap pixmap = None;
  if (sharedSegment >= 0) {
    // The holder attaches the segment itself: the attachment stays with the pixmap.
    XShmSegmentInfo segment{};
    segment.shmid = sharedSegment;
    segment.readOnly = False;
    if (!XShmAttach(display, &segment)) return None;
    pixmap = XShmCreatePixmap(display, holder->root(), nullptr, &segment, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), depth);
  } else {
    pixmap = XCreatePixmap(display, holder->root(), static_cast<unsigned>(width), static_cast<unsigned>(height),
                           depth);
  }
  XSetCloseDownMode(display, RetainPermanent);
  if (!holder->SyncWithoutErrors()) {
    XSetCloseDownMode(display, DestroyAll);
    return None;
  }
  return pixmap;  // the holder closes here; the pixmap stays
}

void RootPixmap::WriteProperties(Pixmap pixmap) {
  const unsigned long value = pixmap;
  auto data = reinterpret_cast<const unsigned char*>(&value);
  XChangeProperty(connection_.display(), connection_.root(), rootPixmapAtom_, XA_PIXMAP, 32, PropModeReplace, data, 1);
  XChangeProperty(connection_.display(), connection_.root(), setterPixmapAtom_, XA_PIXMAP, 32, PropModeReplace, data,
                  1);
  XChangeProperty(connection_.display(), connection_.root(), ownPixmapAtom_, XA_PIXMAP, 32, PropModeReplace, data, 1);
}

bool RootPixmap::Publish(FrameImage& image, GC gc) {
  return Publish(image.width(), image.height(),
                 [&](Pixmap created) { image.Put(created, gc, 0, 0, image.width(), image.height()); });
}

bool RootPixmap::Publish(int width, int height, const std::function<void(Pixmap)>& fill) {
  if (shown_ == None) FreePreviousOwner();
  const Pixmap created = CreateRetained(width, height, -1);
  if (created == None) return false;
  fill(created);
  Install(created, width, height);
  return true;
}

bool RootPixmap::PublishCopyOf(Pixmap source, int width, int height, GC gc) {
  if (source == None) return false;
  const Pixmap created = CreateRetained(width, height, -1);
  if (created == None) return false;
  XCopyArea(connection_.display(), source, created, gc, 0, 0, static_cast<unsigned>(width),
            static_cast<unsigned>(height), 0, 0);
  Install(created, width, height);
  return true;
}

bool RootPixmap::PublishShared(const FrameImage& image) {
  if (image.SharedSegmentId() < 0) return false;
  if (shown_ == None) FreePreviousOwner();
  const Pixmap created = CreateRetained(image.width(), image.height(), image.SharedSegmentId());
  if (created == None) return false;
  Install(created, image.width(), image.height());
  return true;
}

void RootPixmap::Install(Pixmap created, int width, int height) {
  Display* display = connection_.display();
  // Our older pixmap is freed only while the property still names it: once another setter has
  // taken the desktop it may have freed it, and its number may belong to a live client now.
  // (While another pixmap of ours is shown, no other setter has taken the desktop either.)
  const Pixmap published = pixmap_ != None ? PublishedPixmap() : None;
  const bool olderStillPublished = pixmap_ != None && (published == pixmap_ || published == shown_);
  XSetWindowBackgroundPixmap(display, connection_.root(), created);
  WriteProperties(created);
  XClearWindow(display, connection_.root());
  const Pixmap older = pixmap_;
  pixmap_ = created;
  shown_ = created;
  width_ = width;
  height_ = height;
  if (olderStillPublished) XKillClient(display, older);
  connection_.SyncWithoutErrors();
}

void RootPixmap::Show(Pixmap pixmap) {
  if (shown_ == None) FreePreviousOwner();
  XSetWindowBackgroundPixmap(connection_.display(), connection_.root(), pixmap);
  WriteProperties(pixmap);
  shown_ = pixmap;
}

void RootPixmap::ShowOwn() {
  if (pixmap_ != None && shown_ != pixmap_) Show(pixmap_);
}

void RootPixmap::Free(Pixmap pixmap) {
  if (pixmap == None) return;
  // Its holder has left with its resources retained: freeing them frees the pixmap.
  XKillClient(connection_.display(), pixmap);
  connection_.SyncWithoutErrors();
}

void RootPixmap::Announce() {
  if (shown_ == None) return;
  // Appending nothing tells every listener that the property changed without writing it: a
  // wallpaper another program has just published is never overwritten with ours.
  XChangeProperty(connection_.display(), connection_.root(), rootPixmapAtom_, XA_PIXMAP, 32, PropModeAppend, nullptr,
                  0);
}

void RootPixmap::LeaveKeepingPicture() {
  pixmap_ = None;  // published and retained: the next setter frees it
  shown_ = None;
  connection_.SyncWithoutErrors();
}

void RootPixmap::LeaveWithColour(unsigned long pixel) {
  if (shown_ == None) return;
  Display* display = connection_.display();
  // A wallpaper another program has set meanwhile stays as it is, and so does whatever now has
  // our pixmap's number (see Install).
  if (!IsOurs(PublishedPixmap())) {
    pixmap_ = None;
    shown_ = None;
    return;
  }
  XDeleteProperty(display, connection_.root(), ownPixmapAtom_);
  XDeleteProperty(display, connection_.root(), rootPixmapAtom_);
  if (IsOurs(SetterPixmap())) XDeleteProperty(display, connection_.root(), setterPixmapAtom_);
  XSetWindowBackground(display, connection_.root(), pixel);
  XClearWindow(display, connection_.root());
  if (pixmap_ != None) XKillClient(display, pixmap_);  // one shown by Show is the caller's
  pixmap_ = None;
  shown_ = None;
  connection_.SyncWithoutErrors();
}

void RootPixmap::Forget() {
  pixmap_ = None;
  shown_ = None;
}

}  // namespace platform::x11
