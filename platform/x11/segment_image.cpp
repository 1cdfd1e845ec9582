/*
 * Wraps an existing shared segment in an XShm image without copying pixels. Attach checks the
 * layout and waits for the server's answer before handing out an object; Put then queues copies
 * from it, and destruction ends the server's attachment.
 */
#include "platform/x11/segment_image.h"

#include <X11/Xutil.h>

namespace platform::x11 {

std::unique_ptr<SegmentImage> SegmentImage::Attach(XConnection& connection, const SharedSegment& segment, int width,
                                                   int height) {
  Display* display = connection.display();
  XShmSegmentInfo info{};
  info.shmid = segment.id();
  info.shmaddr = reinterpret_cast<char*>(segment.bits());
  info.readOnly = True;
  XImage* image = XShmCreateImage(display, DefaultVisual(display, connection.screen()),
                                  static_cast<unsigned>(DefaultDepth(display, connection.screen())), ZPixmap,
                                  info.shmaddr, &info, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!image) return nullptr;
  // The row length is Xlib's, padding included: 1920 x 1080 at 7680 bytes a row needs 8294400
  // bytes in the segment.
  if (image->bits_per_pixel != 32 ||
      static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height) > segment.bytes()) {
    image->data = nullptr;
    XDestroyImage(image);
    return nullptr;
  }
  XShmAttach(display, &info);
  // A refused attach arrives as an asynchronous error, so only a round trip shows it.
  if (!connection.SyncWithoutErrors()) {
    image->data = nullptr;
    XDestroyImage(image);
    return nullptr;
  }
  auto attached = std::make_unique<SegmentImage>(connection, image, info);
  // Until here obdata points at the local info, which dies on return.
  image->obdata = reinterpret_cast<char*>(&attached->info_);  // the image names its segment through this
  return attached;
}

SegmentImage::~SegmentImage() {
  XShmDetach(connection_.display(), &info_);
  XSync(connection_.display(), False);
  image_->data = nullptr;  // the segment's, mapped by its owner
  XDestroyImage(image_);
}

// Right and bottom are exclusive: 10 to 30 sends 20 columns.
void SegmentImage::Put(Drawable drawable, GC gc, int left, int top, int right, int bottom) {
  XShmPutImage(connection_.display(), drawable, gc, image_, left, top, left, top, static_cast<unsigned>(right - left),
               static_cast<unsigned>(bottom - top), False);
}

}  // namespace platform::x11
