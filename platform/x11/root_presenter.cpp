#include "platform/x11/root_presenter.h"


#include "platform/ddraw/rect_math.h"

namespace platform::x11 {

std::shared_ptr<RootPresenter> RootPresenter::Open(const std::string& displayName, Options options) {
  auto connection = XConnection::Open(displayName);
  if (!connection) return nullptr;
  return std::make_shared<RootPresenter>(std::move(connection), options);
}

RootPresenter::RootPresenter(std::unique_ptr<XConnection> connection, Options options)
    : connection_(std::move(connection)), options_(options), rootPixmap_(*connection_) {
  layout_ = DefaultVisualLayout(*connection_);
  gc_ = XCreateGC(connection_->display(), connection_->root(), 0, nullptr);
  sharedPixmaps_ = options_.allowSharedMemory && options_.allowSharedPixmap && SharedPixmapsSupported(*connection_);
}

RootPresenter::~RootPresenter() { Close(); }

void RootPresenter::Close() {
  std::lock_guard guard(lock_);
  if (!connection_) return;
  if (!left_ && rootPixmap_.pixmap() != None) rootPixmap_.LeaveKeepingPicture();
  left_ = true;
  image_.reset();
  XFreeGC(connection_->display(), gc_);
  connection_.reset();
}

bool RootPresenter::EnsureImage(int width, int height) {
  if (image_ && image_->width() == width && image_->height() == height) return imageFresh_;
  image_ = FrameImage::Create(*connection_, width, height, options_.allowSharedMemory);
  imageFresh_ = image_ != nullptr;
  return true;
}

bool RootPresenter::EnsurePixmap() {
  if (rootPixmap_.pixmap() != None && rootPixmap_.width() == image_->width() &&
      rootPixmap_.height() == image_->height()) {
    return false;
  }
  PublishPixmap();
  return true;
}

bool RootPresenter::PublishPixmap() {
  pixmapShared_ = sharedPixmaps_ && image_->SharedSegmentId() >= 0 && rootPixmap_.PublishShared(*image_);
  const bool published = pixmapShared_ || rootPixmap_.Publish(*image_, gc_);
  if (published) ++stats_.pixmaps;
  return published;
}

void RootPresenter::SendRects(const std::vector<RECT>& rects) {
  Display* display = connection_->display();
  for (const RECT& r : rects) {
    if (!pixmapShared_) image_->Put(rootPixmap_.pixmap(), gc_, r.left, r.top, r.right, r.bottom);
    XClearArea(display, connection_->root(), r.left, r.top, static_cast<unsigned>(r.right - r.left),
               static_cast<unsigned>(r.bottom - r.top), False);
    stats_.pixels += static_cast<std::uint64_t>(r.right - r.left) * static_cast<std::uint64_t>(r.bottom - r.top);
  }
  rootPixmap_.Announce();
  // The image's memory is packed again next frame: wait until the server has read it.
  XSync(display, False);
  ++stats_.presentations;
}

void RootPresenter::Present(const std::vector<RECT>& region, const ddraw::XrgbImage& screen) {
  std::lock_guard guard(lock_);
  if (left_ || screen.width <= 0 || screen.height <= 0) return;
  const bool fresh = EnsureImage(screen.width, screen.height);
  if (!image_) return;
  const RECT whole = ddraw::WholeRect(screen.width, screen.height);
  std::vector<RECT> rects;
  for (const RECT& r : fresh ? std::vector<RECT>{whole} : region) {
    const RECT clipped = ddraw::IntersectRects(r, whole);
    if (!ddraw::IsEmptyRect(clipped)) rects.push_back(clipped);
  }
  // The image always holds the latest frame, also while another wallpaper is shown.
  for (const RECT& r : rects) image_->Pack(screen.pixels.data(), r.left, r.top, r.right, r.bottom);
  imageFresh_ = false;
  Show(std::move(rects));
}

bool RootPresenter::ComposeInto(int width, int height,
                                const std::function<void(const ddraw::FrameTarget&)>& compose) {
  std::lock_guard guard(lock_);
  if (left_ || width <= 0 || height <= 0) return false;
  const bool fresh = EnsureImage(width, height);
  std::uint32_t* pixels = image_ ? image_->XrgbPixels() : nullptr;
  if (!pixels) return false;  // packed from the presenter's frame (Present)
  // The image always holds the latest frame, also while another wallpaper is shown. The server
  // has read it since the last frame (see SendRects).
  compose(ddraw::FrameTarget{pixels, width, height, image_->XrgbStride(), fresh});
  imageFresh_ = false;
  return true;
}

void RootPresenter::ShowComposed(const std::vector<RECT>& region) {
  std::lock_guard guard(lock_);
  if (left_ || !image_) return;
  Show(region);
}

void RootPresenter::Show(std::vector<RECT> rects) {
  if (yielded_) return;
  const RECT whole = ddraw::WholeRect(image_->width(), image_->height());
  std::erase_if(rects, [&](RECT& r) {
    r = ddraw::IntersectRects(r, whole);
    return ddraw::IsEmptyRect(r);
  });
  if (EnsurePixmap()) rects.assign(1, whole);
  if (rootPixmap_.pixmap() != None && !rects.empty()) SendRects(rects);
}

void RootPresenter::Yield() {
  std::lock_guard guard(lock_);
  yielded_ = true;
}

void RootPresenter::TakeBack() {
  std::lock_guard guard(lock_);
  if (left_) return;  // also after Close
  yielded_ = false;
  // The other program's pixmap goes when it was published the classic way. It may have freed
  // ours the same way: a new one is made and the latest frame shown whole.
  rootPixmap_.FreePreviousOwner();
  if (!image_) return;
  if (PublishPixmap()) {
    SendRects({ddraw::WholeRect(image_->width(), image_->height())});
  }
}

bool RootPresenter::Yielded() const {
  std::lock_guard guard(lock_);
  return yielded_;
}

void RootPresenter::LeaveWithColour(std::uint32_t xrgb) {
  std::lock_guard guard(lock_);
  if (left_) return;
  left_ = true;
  const bool published = rootPixmap_.pixmap() != None;
  rootPixmap_.LeaveWithColour(layout_.Pack(xrgb));
  if (!published && !yielded_) {
    // Nothing was ever published: still give the root its colour.
    XSetWindowBackground(connection_->display(), connection_->root(), layout_.Pack(xrgb));
    XClearWindow(connection_->display(), connection_->root());
    XSync(connection_->display(), False);
  }
}

void RootPresenter::LeaveKeepingPicture() {
  std::lock_guard guard(lock_);
  if (left_) return;
  left_ = true;
  rootPixmap_.LeaveKeepingPicture();
}

RootPresentStats RootPresenter::Stats() const {
  std::lock_guard guard(lock_);
  return stats_;
}

FrameImage::Transport RootPresenter::Transport() const {
  std::lock_guard guard(lock_);
  return image_ ? image_->transport() : FrameImage::Transport::Plain;
}

bool RootPresenter::PixmapInSharedMemory() const {
  std::lock_guard guard(lock_);
  return pixmapShared_;
}

Pixmap RootPresenter::PublishedPixmap() const {
  std::lock_guard guard(lock_);
  return rootPixmap_.pixmap();
}

bool RootPresenter::IsOurs(Pixmap pixmap) const {
  std::lock_guard guard(lock_);
  return connection_ && rootPixmap_.IsOurs(pixmap);
}

PixelLayout RootPresenter::Layout() const {
  std::lock_guard guard(lock_);
  return layout_;
}

}  // namespace platform::x11
