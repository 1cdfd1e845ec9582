// The client-side copy of a frame in the screen's pixel layout, put into a drawable of the
// server rectangle by rectangle: through shared memory (XShm) when the server offers it and
// can attach our segment, else with plain XPutImage.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kernel/page_memory.h"
#include "platform/x11/pixel_packer.h"
#include "platform/x11/x_connection.h"

namespace platform::x11 {

class FrameImage {
 public:
  enum class Transport { SharedMemory, Plain };
  // A width x height image for the connection's default visual and depth; null when the
  // visual's layout cannot be packed or memory runs out. `allowShared` false forces XPutImage.
  static std::unique_ptr<FrameImage> Create(XConnection& connection, int width, int height, bool allowShared = true);
  ~FrameImage();
  FrameImage(const FrameImage&) = delete;
  FrameImage& operator=(const FrameImage&) = delete;

  int width() const { return image_->width; }
  int height() const { return image_->height; }
  Transport transport() const { return shared_ ? Transport::SharedMemory : Transport::Plain; }
  const PixelPacker& packer() const { return packer_; }
  // The shared memory segment (-1 for a plain image), for a pixmap that lives in the image's
  // own memory (see SharedPixmapsSupported).
  int SharedSegmentId() const { return shared_ ? segment_.shmid : -1; }
  int BytesPerLine() const { return image_->bytes_per_line; }
  int Depth() const { return image_->depth; }

  // The image's memory as 0x00RRGGBB pixels, where its layout is that (else null), with the
  // number of pixels from one row to the next: a frame written there needs no packing.
  std::uint32_t* XrgbPixels() const;
  std::size_t XrgbStride() const { return static_cast<std::size_t>(image_->bytes_per_line) / 4; }

  // Packs rows [top, bottom) x [left, right) of a 0x00RRGGBB frame of the same width.
  void Pack(const std::uint32_t* frame, int left, int top, int right, int bottom);
  // Sends the rectangle to `drawable`. The caller syncs before packing into the image again.
  void Put(Drawable drawable, GC gc, int left, int top, int right, int bottom);

 private:
  struct Private {};

 public:
  FrameImage(Private, XConnection& connection, XImage* image, const PixelLayout& layout, bool shared);

 private:
  static std::unique_ptr<FrameImage> CreateShared(XConnection& connection, Visual* visual, int depth, int width,
                                                  int height);
  static std::unique_ptr<FrameImage> CreatePlain(XConnection& connection, Visual* visual, int depth, int width,
                                                 int height);

  XConnection& connection_;
  XImage* image_;  // owned; its data is shared memory or `plainData_`
  PixelPacker packer_;
  bool shared_;
  XShmSegmentInfo segment_{};
  kernel::PageMemory plainData_;  // a plain image's memory: pages of its own, gone with it
};

// True when the server can make pixmaps in a client's shared memory in the layout of our images
// (then a frame packed into the image is in the pixmap at once, with no copy to the server).
bool SharedPixmapsSupported(XConnection& connection);

// The pixel layout of the connection's default visual, as images of that depth store it.
PixelLayout DefaultVisualLayout(XConnection& connection);

}  // namespace platform::x11
