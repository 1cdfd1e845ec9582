// A shared-memory segment of ours attached to a connection and described as an XShm image of
// the screen's default visual, so that rectangles of it can be put into a drawable: the way a
// lent surface reaches a server that makes no pixmaps in shared memory.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <memory>

#include "platform/x11/lent_root_screen.h"
#include "platform/x11/x_connection.h"

namespace platform::x11 {

class SegmentImage {
 public:
  // Null when the server cannot attach the segment. The segment holds width x height pixels of
  // 32 bits; the caller checked that the visual stores 0x00RRGGBB in them.
  static std::unique_ptr<SegmentImage> Attach(XConnection& connection, const SharedSegment& segment, int width,
                                              int height);
  // Detaches from the server (the connection must still be open).
  ~SegmentImage();
  SegmentImage(const SegmentImage&) = delete;
  SegmentImage& operator=(const SegmentImage&) = delete;

  // Sends the rectangle to the same place of `drawable`; the caller syncs before the memory is
  // written again.
  void Put(Drawable drawable, GC gc, int left, int top, int right, int bottom);

  SegmentImage(XConnection& connection, XImage* image, XShmSegmentInfo info)
      : connection_(connection), image_(image), info_(info) {}

 private:
  XConnection& connection_;
  XImage* image_;  // owned; its data is the segment's
  XShmSegmentInfo info_;
};

}  // namespace platform::x11
