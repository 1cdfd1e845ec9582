#include "platform/x11/root_pixmap.h"

#include <X11/Xatom.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <string>

namespace platform::x11 {

RootPixmap::RootPixmap(XConnection& connection)
    : connection_(connection),
      rootPixmapAtom_(connection.Intern("_XROOTPMAP_ID")),
      setterPixmapAtom_(connection.Intern("ESETROOT_PMAP_ID")),
      ownPixmapAtom_(connection.Intern("_VELLORA_ROOTPMAP_ID")) {
  const Pixmap published = PublishedPixmap();
  for (const HeldPixmap& held : FindHolders(connection_)) {
    if (published != None && held.pixmap == published) earlierRun_ = held;
  }
}

bool RootPixmap::IsOurs(Pixmap pixmap) const {
  if (pixmap == None) return false;
  if (pixmap == own_.pixmap || pixmap == shown_) return true;
  // Before our first frame, a picture an earlier show of ours left (its holder still alive).
  return !publishedOnce_ && pixmap == earlierRun_.pixmap;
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
  if (published == None || published != SetterPixmap() || published == own_.pixmap || published == shown_) return;
  // Its owner has left with its resources retained: freeing them frees the pixmap.
  XKillClient(connection_.display(), published);
  connection_.SyncWithoutErrors();  // a pixmap already gone is no fault of ours
}

HeldPixmap RootPixmap::CreateHeld(int width, int height, int sharedSegment) {
  const HeldPixmap held = CreateHeldPixmap(connection_, width, height, sharedSegment);
  if (held.pixmap != None) held_.push_back(held);
  return held;
}

Pixmap RootPixmap::CreateRetained(int width, int height, int sharedSegment) {
  return CreateHeld(width, height, sharedSegment).pixmap;
}

void RootPixmap::WriteProperties(Pixmap pixmap) {
  const unsigned long value = pixmap;
  auto data = reinterpret_cast<const unsigned char*>(&value);
  NoteOwnChange();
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
  const HeldPixmap created = CreateHeld(width, height, -1);
  if (created.pixmap == None) return false;
  fill(created.pixmap);
  Install(created, width, height);
  return true;
}

bool RootPixmap::PublishCopyOf(Pixmap source, int width, int height, GC gc) {
  if (source == None) return false;
  const HeldPixmap created = CreateHeld(width, height, -1);
  if (created.pixmap == None) return false;
  XCopyArea(connection_.display(), source, created.pixmap, gc, 0, 0, static_cast<unsigned>(width),
            static_cast<unsigned>(height), 0, 0);
  Install(created, width, height);
  return true;
}

bool RootPixmap::PublishShared(const FrameImage& image) {
  if (image.SharedSegmentId() < 0) return false;
  if (shown_ == None) FreePreviousOwner();
  const HeldPixmap created = CreateHeld(image.width(), image.height(), image.SharedSegmentId());
  if (created.pixmap == None) return false;
  Install(created, image.width(), image.height());
  return true;
}

void RootPixmap::Install(const HeldPixmap& created, int width, int height) {
  Display* display = connection_.display();
  XSetWindowBackgroundPixmap(display, connection_.root(), created.pixmap);
  WriteProperties(created.pixmap);
  XClearWindow(display, connection_.root());
  const Pixmap older = own_.pixmap;
  own_ = created;
  shown_ = created.pixmap;
  publishedOnce_ = true;
  width_ = width;
  height_ = height;
  // Our older pixmap goes, unless another setter has ended its holder: then its number may
  // belong to a live client now.
  Free(older);
  connection_.SyncWithoutErrors();
}

void RootPixmap::Show(Pixmap pixmap) {
  if (shown_ == None) FreePreviousOwner();
  XSetWindowBackgroundPixmap(connection_.display(), connection_.root(), pixmap);
  WriteProperties(pixmap);
  shown_ = pixmap;
  publishedOnce_ = true;
}

void RootPixmap::ShowOwn() {
  if (own_.pixmap != None && shown_ != own_.pixmap) Show(own_.pixmap);
}

void RootPixmap::Free(Pixmap pixmap) {
  if (pixmap == None) return;
  const auto found = std::find_if(held_.begin(), held_.end(), [&](const HeldPixmap& h) { return h.pixmap == pixmap; });
  if (found == held_.end()) return;
  const HeldPixmap held = *found;
  held_.erase(found);
  if (own_.pixmap == pixmap) own_ = HeldPixmap{};
  FreeHeld(connection_, held);
}

RootPixmap::LostPixmap RootPixmap::HolderGone(Window witness) {
  if (earlierRun_.witness == witness) earlierRun_ = HeldPixmap{};
  const auto found = std::find_if(held_.begin(), held_.end(), [&](const HeldPixmap& h) { return h.witness == witness; });
  if (found == held_.end()) return {};
  // The notice may be of an earlier holder whose numbers a new holder of ours has taken since
  // (a freed client slot goes to the next connection, with the same resource numbers): the
  // witness that stands names its pixmap, and nothing is lost.
  if (HolderAlive(connection_, *found)) return {};
  const Pixmap gone = found->pixmap;
  held_.erase(found);
  if (own_.pixmap == gone) own_ = HeldPixmap{};
  const bool wasShown = shown_ == gone;
  if (wasShown) shown_ = None;
  return LostPixmap{gone, wasShown};
}

int RootPixmap::FreeEarlierShows() {
  const Pixmap published = PublishedPixmap();
  const Pixmap setter = SetterPixmap();
  int freed = 0;
  for (const HeldPixmap& held : FindHolders(connection_)) {
    if (held.showMark == OwnShowMark() || held.pixmap == published || held.pixmap == setter) continue;
    FreeHeld(connection_, held);
    ++freed;
  }
  return freed;
}

void RootPixmap::FreeHeldExcept(Pixmap keep) {
  Display* display = connection_.display();
  // The note is ours once we have published: it then names a pixmap of ours.
  const Pixmap noted = publishedOnce_ ? ReadPixmapProperty(ownPixmapAtom_) : None;
  if (noted != None && noted != keep) XDeleteProperty(display, connection_.root(), ownPixmapAtom_);
  std::vector<HeldPixmap> held;
  held.swap(held_);
  for (const HeldPixmap& h : held) {
    if (h.pixmap == keep) continue;
    FreeHeld(connection_, h);
  }
  own_ = HeldPixmap{};
  shown_ = None;
}

void RootPixmap::Announce() {
  if (shown_ == None) return;
  // Appending nothing tells every listener that the property changed without writing it: a
  // wallpaper another program has just published is never overwritten with ours.
  NoteOwnChange();
  XChangeProperty(connection_.display(), connection_.root(), rootPixmapAtom_, XA_PIXMAP, 32, PropModeAppend, nullptr,
                  0);
}

void RootPixmap::LeaveKeepingPicture() {
  // Our picture stays published and retained (the next setter frees it); nothing else of ours
  // stays behind.
  const Pixmap published = PublishedPixmap();
  FreeHeldExcept(IsOurs(published) ? published : None);
  connection_.SyncWithoutErrors();
}

void RootPixmap::LeaveWithColour(unsigned long pixel) {
  Display* display = connection_.display();
  // A wallpaper another program has set meanwhile stays as it is; only what is ours goes.
  if (shown_ != None && IsOurs(PublishedPixmap())) {
    NoteOwnChange();  // it exists: deleting it is heard
    XDeleteProperty(display, connection_.root(), rootPixmapAtom_);
    if (IsOurs(SetterPixmap())) XDeleteProperty(display, connection_.root(), setterPixmapAtom_);
    XSetWindowBackground(display, connection_.root(), pixel);
    XClearWindow(display, connection_.root());
  }
  FreeHeldExcept(None);
  connection_.SyncWithoutErrors();
}

bool RootPixmap::TakeOwnChange() {
  long pending = ownChanges_.load();
  while (pending > 0) {
    if (ownChanges_.compare_exchange_weak(pending, pending - 1)) return true;
  }
  return false;
}

void RootPixmap::GiveAway(Pixmap pixmap) {
  if (pixmap == None) return;
  std::erase_if(held_, [&](const HeldPixmap& h) { return h.pixmap == pixmap; });
  if (own_.pixmap == pixmap) own_ = HeldPixmap{};
  if (shown_ == pixmap) shown_ = None;
  if (earlierRun_.pixmap == pixmap) earlierRun_ = HeldPixmap{};
}

void RootPixmap::Forget() {
  own_ = HeldPixmap{};
  shown_ = None;
  held_.clear();
}

}  // namespace platform::x11
