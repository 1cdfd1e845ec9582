// The short-lived connections that hold our root pixmaps, and how we know them again. Each
// holder makes, beside its pixmap, a witness: an unmapped input-only child of the root that
// names the pixmap and the show that made it (`_VELLORA_PIXMAP_HOLDER`: pixmap, show mark,
// process id). Killing the holder (the setters' hand-over, `XKillClient` on the pixmap) takes
// the witness with it; the server reports its destruction to whoever listens on the root, and
// a look at the witness says whether the pixmap is still the one we made (resource numbers come
// back for later clients, so a number alone proves nothing).
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

#include "platform/x11/x_connection.h"

namespace platform::x11 {

struct HeldPixmap {
  Pixmap pixmap = None;
  Window witness = None;
  std::uint32_t showMark = 0;  // the show that made it
};

// This process's mark on its holders.
std::uint32_t OwnShowMark();

// A pixmap on a retained connection of its own (in the shared-memory segment `sharedSegment`,
// or in the server's memory with -1), with its witness. pixmap None when the server refuses.
HeldPixmap CreateHeldPixmap(XConnection& connection, int width, int height, int sharedSegment);

// True while `held` is alive and still ours: its witness exists and names it.
bool HolderAlive(XConnection& connection, const HeldPixmap& held);

// Every holder of a show of ours among the root's children (any process's, this one's too).
std::vector<HeldPixmap> FindHolders(XConnection& connection);

// Frees the pixmap and its witness by ending the holder; nothing when it is no longer ours.
void FreeHeld(XConnection& connection, const HeldPixmap& held);

}  // namespace platform::x11
