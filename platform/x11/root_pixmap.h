// The root window's background pixmap and its publication as _XROOTPMAP_ID and
// ESETROOT_PMAP_ID, with the hand-over convention of X wallpaper setters:
//  - the pixmap belongs to a short-lived connection of its own that closes with its resources
//    kept (RetainPermanent), so the next setter can free it with XKillClient without touching
//    our working connection, and the properties never name a freed pixmap if we crash; a
//    witness window of that connection tells us when it was ended and whether a pixmap number
//    is still ours (pixmap_holder.h);
//  - a previous setter's pixmap is freed only when both properties name the same pixmap;
//  - leaving either keeps our pixmap published, or deletes the properties and frees it.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

#include "platform/x11/frame_image.h"
#include "platform/x11/pixmap_holder.h"
#include "platform/x11/x_connection.h"

namespace platform::x11 {

class RootPixmap {
 public:
  // Notes a picture an earlier show of ours left published (it counts as ours until our first).
  explicit RootPixmap(XConnection& connection);
  RootPixmap(const RootPixmap&) = delete;
  RootPixmap& operator=(const RootPixmap&) = delete;

  // Frees the previous setter's pixmap when both properties agree and it is not ours.
  void FreePreviousOwner();
  // Makes a new pixmap of the image's size holding the image (put with `gc`), makes it the
  // root's background and publishes it; our older pixmap is freed, or, the first time, the
  // previous setter's. The root and a compositing manager never see the new pixmap empty.
  // False when the pixmap cannot be made.
  bool Publish(FrameImage& image, GC gc);
  // The same with a pixmap that `fill` draws before it is published.
  bool Publish(int width, int height, const std::function<void(Pixmap)>& fill);
  // The same with a pixmap that lives in the image's shared memory: what is packed into the
  // image is in the pixmap at once. False when the server refuses it.
  bool PublishShared(const FrameImage& image);
  // A pixmap for the root's background on a retained connection of its own (see above), in
  // the shared-memory segment `sharedSegment` or, with -1, in the server's memory. None when
  // the server refuses it. The caller frees it with Free.
  Pixmap CreateRetained(int width, int height, int sharedSegment);
  // Publishes a new pixmap of our own holding a copy of `source` (made by the server), as
  // Publish does; false when it cannot be made.
  bool PublishCopyOf(Pixmap source, int width, int height, GC gc);
  // Makes `pixmap` (of the root's size, from CreateRetained) the root's background and
  // publishes it; nothing is freed and nothing repainted (the caller clears what changed).
  // Our own pixmap (pixmap()) stays ours, and ShowOwn shows it again.
  void Show(Pixmap pixmap);
  void ShowOwn();
  // Frees a pixmap of ours from CreateRetained, unless another program has ended its holder.
  void Free(Pixmap pixmap);
  // A witness window was destroyed: when it was one of our holders, that pixmap is gone (another
  // setter ended it) and forgotten. Which pixmap went (None: not ours), and whether the root
  // showed it.
  struct LostPixmap {
    Pixmap pixmap = None;
    bool wasShown = false;
  };
  LostPixmap HolderGone(Window witness);
  // Frees what earlier shows of ours left in the server (a show that was killed), except a
  // picture still published. The number freed.
  int FreeEarlierShows();
  // Tells the listeners of _XROOTPMAP_ID that it changed: a compositing manager then repaints
  // the root background from the pixmap.
  void Announce();
  Pixmap pixmap() const { return own_.pixmap; }
  // What we publish now: pixmap(), or one given to Show.
  Pixmap shown() const { return shown_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // True when `pixmap` is the one we publish, or, before our first, the one an earlier run of
  // ours left on the desktop.
  bool IsOurs(Pixmap pixmap) const;

  // What the properties name now (None when absent or not a pixmap).
  Pixmap PublishedPixmap() const;
  Pixmap SetterPixmap() const;  // ESETROOT_PMAP_ID

  // Leaves the picture on the desktop: our pixmap stays published and alive.
  void LeaveKeepingPicture();
  // Gives the desktop back plain: properties deleted (when they still name our pixmap), the
  // root's background set to `pixel`, our pixmap freed.
  void LeaveWithColour(unsigned long pixel);
  // Forgets our pixmaps without freeing them (another setter has freed or taken them).
  void Forget();
  // Another program has made `pixmap` of ours its wallpaper (some setters draw into the pixmap
  // the root names when its size fits): it is theirs from now on, never freed or drawn by us.
  void GiveAway(Pixmap pixmap);

  // Changes of _XROOTPMAP_ID that we make, counted from CountOwnChanges on, so that whoever
  // hears the property's notices can tell a change another program made (TakeOwnChange false),
  // whatever pixmap the property names afterwards. Safe on any thread.
  void CountOwnChanges() {
    ownChanges_.store(0);
    countingOwnChanges_.store(true);
  }
  bool TakeOwnChange();

 private:
  void Install(const HeldPixmap& created, int width, int height);
  HeldPixmap CreateHeld(int width, int height, int sharedSegment);
  // Frees every pixmap of ours except `keep`, and deletes our note unless it names `keep`.
  void FreeHeldExcept(Pixmap keep);
  Pixmap ReadPixmapProperty(Atom property) const;
  void WriteProperties(Pixmap pixmap);

  XConnection& connection_;
  Atom rootPixmapAtom_;
  Atom setterPixmapAtom_;
  Atom ownPixmapAtom_;  // our own note of the pixmap we published last
  HeldPixmap own_;        // our own, made by Publish or PublishShared
  Pixmap shown_ = None;   // the one published now
  std::vector<HeldPixmap> held_;  // every pixmap we made and have not freed or lost
  HeldPixmap earlierRun_;  // a picture an earlier show of ours left published at our start
  bool publishedOnce_ = false;
  std::atomic<bool> countingOwnChanges_{false};
  std::atomic<long> ownChanges_{0};  // notices of our own changes not yet heard
  void NoteOwnChange() {
    if (countingOwnChanges_.load()) ownChanges_.fetch_add(1);
  }
  int width_ = 0;
  int height_ = 0;
};

}  // namespace platform::x11
