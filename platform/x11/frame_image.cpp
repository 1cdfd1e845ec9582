/*
 * Builds an XImage in the default visual's layout, packs 32-bit pixels into it and sends
 * rectangles to a drawable. Create prefers a shared segment and falls back to private pages; after
 * that Pack works the same on both, and only Put and the destructor treat them differently. The
 * frame object owns the XImage and its memory from construction on, so a later failure in a
 * creation path is cleaned up by the destructor.
 */
#include "platform/x11/frame_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

#include "platform/x11/shared_memory.h"

namespace platform::x11 {
namespace {

// Depth counts the meaningful bits, while the result is the storage per pixel: depth 24 is
// commonly kept in 32 bits. The result is 0 when the server lists no format for the depth.
int BitsPerPixelForDepth(Display* display, int depth) {
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  int bits = 0;
  for (int i = 0; i < count; ++i) {
    if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
  }
  if (formats) XFree(formats);
  return bits;
}

}  // namespace

bool SharedPixmapsSupported(XConnection& connection) {
  int major = 0, minor = 0;
  Bool pixmaps = False;
  if (!XShmQueryVersion(connection.display(), &major, &minor, &pixmaps)) return false;
  // The images here are created as ZPixmap, so shared pixmaps in another format would not match
  // their memory.
  return pixmaps && XShmPixmapFormat(connection.display()) == ZPixmap;
}

PixelLayout DefaultVisualLayout(XConnection& connection) {
  Display* display = connection.display();
  Visual* visual = DefaultVisual(display, connection.screen());
  const int depth = DefaultDepth(display, connection.screen());
  return PixelLayout::FromMasks(visual->red_mask, visual->green_mask, visual->blue_mask,
                                BitsPerPixelForDepth(display, depth), ImageByteOrder(display) == MSBFirst);
}

std::unique_ptr<FrameImage> FrameImage::Create(XConnection& connection, int width, int height, bool allowShared) {
  if (width <= 0 || height <= 0) return nullptr;
  Display* display = connection.display();
  Visual* visual = DefaultVisual(display, connection.screen());
  const int depth = DefaultDepth(display, connection.screen());
  // Only these two classes split a pixel into channels by masks; in the others a pixel is a
  // colormap index or a gray level, which PixelLayout::FromMasks could not describe.
  if (visual->c_class != TrueColor && visual->c_class != DirectColor) return nullptr;
  // The extension being present does not mean the server can attach our segment, so a null from
  // CreateShared leads on to the plain image.
  if (allowShared && XShmQueryExtension(display)) {
    if (auto image = CreateShared(connection, visual, depth, width, height)) return image;
  }
  return CreatePlain(connection, visual, depth, width, height);
}

std::unique_ptr<FrameImage> FrameImage::CreateShared(XConnection& connection, Visual* visual, int depth, int width,
                                                     int height) {
  Display* display = connection.display();
  XShmSegmentInfo segment{};
  XImage* image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!image) return nullptr;
  // Sized from the image's own row length, which includes any padding Xlib added.
  const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * image->height;
  segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment.shmid < 0) {
    XDestroyImage(image);
    return nullptr;
  }
  segment.shmaddr = static_cast<char*>(AttachSegment(segment.shmid, bytes));
  // Marked for removal at once: the segment goes when both sides have detached, even after a crash.
  shmctl(segment.shmid, IPC_RMID, nullptr);
  // Tested after the removal mark, so a failed attach leaves no segment behind: with nobody
  // attached, the mark frees it at once.
  if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
    XDestroyImage(image);
    return nullptr;
  }
  image->data = segment.shmaddr;
  segment.readOnly = False;
  // A server on another machine cannot attach the segment: that shows as an error.
  XShmAttach(display, &segment);
  // XShmAttach only queues a request; the round trip brings out a refusal before the image is put
  // to use.
  if (!connection.SyncWithoutErrors()) {
    image->data = nullptr;
    XDestroyImage(image);
    shmdt(segment.shmaddr);
    return nullptr;
  }
  const PixelLayout layout = PixelLayout::FromMasks(visual->red_mask, visual->green_mask, visual->blue_mask,
                                                    image->bits_per_pixel, image->byte_order == MSBFirst);
  auto frame = std::make_unique<FrameImage>(Private{}, connection, image, layout, true);
  // XShmCreateImage pointed the image at the local `segment`, which ends with this function, so
  // the details move into the frame and the image is pointed there. This precedes the layout check
  // because the destructor needs shmaddr to detach.
  frame->segment_ = segment;
  image->obdata = reinterpret_cast<char*>(&frame->segment_);  // the image names its segment through this
  if (!layout.Supported()) return nullptr;
  return frame;
}

std::unique_ptr<FrameImage> FrameImage::CreatePlain(XConnection& connection, Visual* visual, int depth, int width,
                                                    int height) {
  Display* display = connection.display();
  // The pad of 32 with a row length of 0 lets Xlib compute the row: 5 pixels of 16 bits take 10
  // bytes, rounded up to 12.
  XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (!image) return nullptr;
  const PixelLayout layout = PixelLayout::FromMasks(visual->red_mask, visual->green_mask, visual->blue_mask,
                                                    image->bits_per_pixel, image->byte_order == MSBFirst);
  auto frame = std::make_unique<FrameImage>(Private{}, connection, image, layout, false);
  if (!layout.Supported()) return nullptr;
  frame->plainData_ = kernel::PageMemory::Map(static_cast<std::size_t>(image->bytes_per_line) * image->height);
  if (!frame->plainData_) return nullptr;
  image->data = reinterpret_cast<char*>(frame->plainData_.data());
  return frame;
}

FrameImage::FrameImage(Private, XConnection& connection, XImage* image, const PixelLayout& layout, bool shared)
    : connection_(connection), image_(image), packer_(layout), shared_(shared) {}

FrameImage::~FrameImage() {
  if (shared_ && segment_.shmaddr) {
    XShmDetach(connection_.display(), &segment_);
    // Waits until the server has handled earlier puts and the detach before our mapping goes.
    XSync(connection_.display(), False);
    shmdt(segment_.shmaddr);
  }
  // XDestroyImage on a plain image would otherwise call free() on memory that did not come from
  // malloc.
  image_->data = nullptr;  // the memory is the segment's or our pages
  XDestroyImage(image_);
}

std::uint32_t* FrameImage::XrgbPixels() const {
  // XrgbStride counts whole pixels, so a row length that is not a multiple of 4 cannot be
  // expressed.
  if (!packer_.StoresXrgb() || image_->bytes_per_line % 4 != 0) return nullptr;
  return reinterpret_cast<std::uint32_t*>(image_->data);
}

void FrameImage::Pack(const std::uint32_t* frame, int left, int top, int right, int bottom) {
  const int bytesPerPixel = packer_.layout().BytesPerPixel();
  for (int y = top; y < bottom; ++y) {
    // The source row is exactly the image's width, while the destination row is bytes_per_line. At
    // width 100, left 10, y 2, the source starts at pixel 210; with 4-byte pixels and 400-byte
    // rows the destination starts at byte 840.
    const std::uint32_t* source = frame + static_cast<std::size_t>(y) * image_->width + left;
    auto* destination = reinterpret_cast<std::uint8_t*>(image_->data) +
                        static_cast<std::size_t>(y) * image_->bytes_per_line +
                        static_cast<std::size_t>(left) * bytesPerPixel;
    packer_.PackRow(source, destination, right - left);
  }
}

void FrameImage::Put(Drawable drawable, GC gc, int left, int top, int right, int bottom) {
  // Needs right >= left and bottom >= top, since a negative difference would become a huge
  // unsigned size.
  const auto w = static_cast<unsigned>(right - left), h = static_cast<unsigned>(bottom - top);
  if (shared_) {
    // Source and target positions are the same, so the image maps one to one onto the drawable.
    // The final False asks for no completion event.
    XShmPutImage(connection_.display(), drawable, gc, image_, left, top, left, top, w, h, False);
  } else {
    XPutImage(connection_.display(), drawable, gc, image_, left, top, left, top, w, h);
  }
}

}  // namespace platform::x11
