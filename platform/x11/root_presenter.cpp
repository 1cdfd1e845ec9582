#include "platform/x11/root_presenter.h"

#include <algorithm>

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
  sharedImages_ = options_.allowSharedMemory && XShmQueryExtension(connection_->display());
  lendable_ = sharedImages_ && PixelPacker(layout_).StoresXrgb();
  rootWidth_ = DisplayWidth(connection_->display(), connection_->screen());
  rootHeight_ = DisplayHeight(connection_->display(), connection_->screen());
}

RootPresenter::~RootPresenter() { Close(); }

void RootPresenter::Close() {
  std::lock_guard guard(lock_);
  if (!connection_) return;
  if (!left_) LeaveKeepingPictureLocked();
  left_ = true;
  lent_.clear();  // the surfaces keep their memory mapped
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
  if (!ownIsBlank_ && rootPixmap_.pixmap() != None && rootPixmap_.width() == image_->width() &&
      rootPixmap_.height() == image_->height()) {
    return false;
  }
  PublishPixmap();
  return true;
}

bool RootPresenter::PublishPixmap() {
  pixmapShared_ = sharedPixmaps_ && image_->SharedSegmentId() >= 0 && rootPixmap_.PublishShared(*image_);
  const bool published = pixmapShared_ || rootPixmap_.Publish(*image_, gc_);
  if (published) {
    ++stats_.pixmaps;
    ownIsBlank_ = false;
  }
  return published;
}

bool RootPresenter::FitsRoot(int width, int height) const {
  return !rootResized_ || (width == rootWidth_ && height == rootHeight_);
}

RootPresenter::PutRect RootPresenter::PutFromImage() {
  if (pixmapShared_) return nullptr;
  return [this](const RECT& r) { image_->Put(rootPixmap_.pixmap(), gc_, r.left, r.top, r.right, r.bottom); };
}

void RootPresenter::SendRects(const std::vector<RECT>& rects, const PutRect& put) {
  Display* display = connection_->display();
  for (const RECT& r : rects) {
    if (put) put(r);
    XClearArea(display, connection_->root(), r.left, r.top, static_cast<unsigned>(r.right - r.left),
               static_cast<unsigned>(r.bottom - r.top), False);
    stats_.pixels += static_cast<std::uint64_t>(r.right - r.left) * static_cast<std::uint64_t>(r.bottom - r.top);
  }
  rootPixmap_.Announce();
  // The image's (or the surface's) memory is written again next frame: wait until the server
  // has read it.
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
  latestLent_ = 0;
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
  latestLent_ = 0;
  return true;
}

void RootPresenter::ShowComposed(const std::vector<RECT>& region) {
  std::lock_guard guard(lock_);
  if (left_ || !image_) return;
  Show(region);
}

void RootPresenter::Show(std::vector<RECT> rects) {
  // A frame of the size the root had before a change is kept in the image, never shown.
  if (yielded_ || !FitsRoot(image_->width(), image_->height())) return;
  const RECT whole = ddraw::WholeRect(image_->width(), image_->height());
  std::erase_if(rects, [&](RECT& r) {
    r = ddraw::IntersectRects(r, whole);
    return ddraw::IsEmptyRect(r);
  });
  if (EnsurePixmap()) rects.assign(1, whole);
  // After lent frames our own pixmap is shown again (the image was composed whole).
  if (shownLent_ != 0) LeaveLentPixmap();
  if (rootPixmap_.pixmap() != None && !rects.empty()) SendRects(rects, PutFromImage());
}

// ---- Lent screens ---------------------------------------------------------------------------

std::shared_ptr<desktop::LentScreen> RootPresenter::LendScreen(int width, int height) {
  std::lock_guard guard(lock_);
  if (!connection_ || left_ || !lendable_ || width <= 0 || height <= 0) return nullptr;
  auto segment = SharedSegment::Create(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  if (!segment) return nullptr;
  const std::uint64_t serial = nextLentSerial_++;
  std::unique_ptr<SegmentImage> image;
  if (!sharedPixmaps_) {
    image = SegmentImage::Attach(*connection_, *segment, width, height);
    if (!image) return nullptr;
  }
  lent_.push_back(LentPixmap{serial, segment, width, height, None, false, std::move(image)});
  std::weak_ptr<RootPresenter> presenter = weak_from_this();
  return std::make_shared<LentRootScreen>(std::move(segment), width, height, serial, [presenter](std::uint64_t s) {
    if (auto alive = presenter.lock()) alive->ReturnLent(s);
  });
}

bool RootPresenter::CanShowLent(const desktop::LentScreen& screen) {
  const auto* ours = dynamic_cast<const LentRootScreen*>(&screen);
  if (!ours) return false;
  std::lock_guard guard(lock_);
  return connection_ && !left_ && FindLent(ours->serial()) != nullptr;
}

void RootPresenter::ShowLent(const std::shared_ptr<desktop::LentScreen>& screen, const std::vector<RECT>& region) {
  const auto* ours = dynamic_cast<const LentRootScreen*>(screen.get());
  std::lock_guard guard(lock_);
  LentPixmap* lent = ours ? FindLent(ours->serial()) : nullptr;
  if (left_ || !lent) return;
  latestLent_ = lent->serial;
  imageFresh_ = true;  // the image no longer holds the latest screen
  if (yielded_ || !FitsRoot(lent->width, lent->height)) return;
  const RECT whole = ddraw::WholeRect(lent->width, lent->height);
  std::vector<RECT> rects;
  for (const RECT& r : region) {
    const RECT clipped = ddraw::IntersectRects(r, whole);
    if (!ddraw::IsEmptyRect(clipped)) rects.push_back(clipped);
  }
  // The root shows the desktop colour: all of the screen is new to it.
  if (ownIsBlank_ && rootPixmap_.shown() != None && rootPixmap_.shown() == rootPixmap_.pixmap()) rects.assign(1, whole);
  if (lent->image) {
    ShowLentByPuts(*lent, std::move(rects));
    return;
  }
  if (!ShowLentPixmap(*lent)) {
    // The server refused the pixmap: this screen goes the composed way from now on.
    TakeLatestIntoImage();
    FreeLent(lent->serial);
    Show({whole});
    return;
  }
  if (rects.empty()) return;
  SendRects(rects, nullptr);
  ++stats_.lentFrames;
}

RootPresenter::LentPixmap* RootPresenter::FindLent(std::uint64_t serial, bool returnedToo) {
  for (LentPixmap& lent : lent_) {
    if (serial != 0 && lent.serial == serial && (returnedToo || !lent.returned)) return &lent;
  }
  return nullptr;
}

void RootPresenter::ReturnLent(std::uint64_t serial) {
  std::lock_guard guard(lock_);
  for (LentPixmap& lent : lent_) {
    if (lent.serial != serial) continue;
    lent.returned = true;
    // The root may still show it: it goes when the root shows another.
    if (serial != shownLent_) FreeLent(serial);
    return;
  }
}

void RootPresenter::FreeLent(std::uint64_t serial) {
  const auto found = std::find_if(lent_.begin(), lent_.end(), [&](const LentPixmap& l) { return l.serial == serial; });
  if (found == lent_.end()) return;
  if (connection_ && found->pixmap != None) rootPixmap_.Free(found->pixmap);
  if (shownLent_ == serial) shownLent_ = 0;
  if (latestLent_ == serial) latestLent_ = 0;
  lent_.erase(found);
}

bool RootPresenter::ShowLentPixmap(LentPixmap& lent) {
  if (lent.pixmap == None) {
    lent.pixmap = rootPixmap_.CreateRetained(lent.width, lent.height, lent.segment->id());
    if (lent.pixmap == None) return false;
  }
  if (shownLent_ == lent.serial && rootPixmap_.shown() == lent.pixmap) return true;
  const std::uint64_t previous = shownLent_;
  rootPixmap_.Show(lent.pixmap);
  shownLent_ = lent.serial;
  FreeIfReturned(previous);
  return true;
}

void RootPresenter::FreeIfReturned(std::uint64_t serial) {
  const LentPixmap* lent = FindLent(serial, true);
  if (lent && lent->returned) FreeLent(serial);
}

void RootPresenter::ShowLentByPuts(LentPixmap& lent, std::vector<RECT> rects) {
  const bool fits = !ownIsBlank_ && rootPixmap_.pixmap() != None && rootPixmap_.width() == lent.width &&
                    rootPixmap_.height() == lent.height;
  if (!fits) {
    if (!PublishFromLent(lent)) return;
    rects.assign(1, ddraw::WholeRect(lent.width, lent.height));
  } else {
    rootPixmap_.ShowOwn();
  }
  if (rects.empty()) return;
  SendRects(rects, [&](const RECT& r) { lent.image->Put(rootPixmap_.pixmap(), gc_, r.left, r.top, r.right, r.bottom); });
  ++stats_.lentFrames;
}

bool RootPresenter::PublishFromLent(LentPixmap& lent) {
  const bool published = rootPixmap_.Publish(lent.width, lent.height, [&](Pixmap created) {
    lent.image->Put(created, gc_, 0, 0, lent.width, lent.height);
  });
  if (published) {
    ++stats_.pixmaps;
    ownIsBlank_ = false;
  }
  pixmapShared_ = false;
  return published;
}

void RootPresenter::LeaveLentPixmap() {
  const std::uint64_t previous = shownLent_;
  rootPixmap_.ShowOwn();
  shownLent_ = 0;
  FreeIfReturned(previous);
}

void RootPresenter::TakeLatestIntoImage() {
  const LentPixmap* latest = FindLent(latestLent_, true);
  latestLent_ = 0;
  if (!latest) return;
  EnsureImage(latest->width, latest->height);
  std::uint32_t* pixels = image_ ? image_->XrgbPixels() : nullptr;
  if (!pixels) return;
  const auto* rows = reinterpret_cast<const std::uint32_t*>(latest->segment->bits());
  for (int y = 0; y < latest->height; ++y) {
    std::copy_n(rows + static_cast<std::size_t>(y) * latest->width, latest->width,
                pixels + static_cast<std::size_t>(y) * image_->XrgbStride());
  }
  imageFresh_ = false;
}

void RootPresenter::FreeLentPixmaps() {
  while (!lent_.empty()) FreeLent(lent_.back().serial);
}

void RootPresenter::KeepShownLentPixmap() {
  for (LentPixmap& lent : lent_) {
    if (lent.serial == shownLent_) lent.pixmap = None;  // also when returned
  }
  shownLent_ = 0;
}


void RootPresenter::Yield() {
  std::lock_guard guard(lock_);
  yielded_ = true;
  if (!connection_) return;
  // The other program may free the pixmap the root showed, as the setters' convention lets it:
  // it is never freed by us, and the memory gets a new one when shown again.
  const Pixmap published = rootPixmap_.PublishedPixmap();
  const bool adopted = published != None && published == rootPixmap_.shown();
  KeepShownLentPixmap();
  if (!adopted) return;
  // It drew its picture into our pixmap: the pixmap is theirs, and where it is our image's
  // shared memory, frames go into a new image from now on.
  rootPixmap_.GiveAway(published);
  if (pixmapShared_) {
    image_.reset();
    pixmapShared_ = false;
  }
}

void RootPresenter::TakeBack() {
  std::lock_guard guard(lock_);
  if (left_) return;  // also after Close
  yielded_ = false;
  // The other program's pixmap goes when it was published the classic way. It may have freed
  // ours the same way: a new one is made and the latest frame shown whole, or the desktop
  // colour where the screen changed size meanwhile.
  rootPixmap_.FreePreviousOwner();
  if (!ShowLatestWhole() && (image_ || latestLent_ != 0)) ShowDesktopColour();
}

bool RootPresenter::ShowLatestWhole() {
  // The latest frame was a lent screen: shown from its memory again (a new pixmap when another
  // program freed ours).
  if (LentPixmap* latest = FindLent(latestLent_, true)) {
    if (!FitsRoot(latest->width, latest->height)) return false;
    if (latest->image ? PublishFromLent(*latest) : ShowLentPixmap(*latest)) {
      SendRects({ddraw::WholeRect(latest->width, latest->height)}, nullptr);
      return true;
    }
  }
  if (!image_ || imageFresh_ || !FitsRoot(image_->width(), image_->height())) return false;
  if (!PublishPixmap()) return false;
  SendRects({ddraw::WholeRect(image_->width(), image_->height())}, PutFromImage());
  return true;
}

void RootPresenter::ShowDesktopColour() {
  if (rootWidth_ <= 0 || rootHeight_ <= 0) return;
  Display* display = connection_->display();
  const unsigned long pixel = layout_.Pack(desktopXrgb_);
  const auto width = static_cast<unsigned>(rootWidth_), height = static_cast<unsigned>(rootHeight_);
  const bool published = rootPixmap_.Publish(rootWidth_, rootHeight_, [&](Pixmap created) {
    XSetForeground(display, gc_, pixel);
    XFillRectangle(display, created, gc_, 0, 0, width, height);
  });
  if (!published) return;
  // The colour reaches the server now, not with whatever is sent next: after a screen change
  // nothing else may be sent until the display has rebuilt its surfaces.
  XSync(display, False);
  ++stats_.pixmaps;
  // Frames go the same way as before at the next one, into a pixmap of their own again.
  ownIsBlank_ = true;
  // The root shows our own pixmap now: a lent one the surface has let go of goes.
  const std::uint64_t previous = shownLent_;
  shownLent_ = 0;
  FreeIfReturned(previous);
}

void RootPresenter::ScreenResized(int width, int height) {
  std::lock_guard guard(lock_);
  if (width <= 0 || height <= 0 || (width == rootWidth_ && height == rootHeight_)) return;
  rootWidth_ = width;
  rootHeight_ = height;
  rootResized_ = true;
  if (!connection_ || left_ || yielded_) return;
  // Back to the size of the latest frame before the display heard of the change: it stands.
  if (!ShowLatestWhole()) ShowDesktopColour();
}

void RootPresenter::SetDesktopColour(std::uint32_t xrgb) {
  std::lock_guard guard(lock_);
  desktopXrgb_ = xrgb & 0x00FFFFFF;
}

bool RootPresenter::HolderGone(Window witness) {
  std::lock_guard guard(lock_);
  if (!connection_) return false;
  const RootPixmap::LostPixmap lost = rootPixmap_.HolderGone(witness);
  if (lost.pixmap == None) return false;
  for (LentPixmap& lent : lent_) {
    if (lent.pixmap != lost.pixmap) continue;
    lent.pixmap = None;  // made again when shown again
    if (shownLent_ == lent.serial) shownLent_ = 0;
  }
  if (lost.wasShown) yielded_ = true;
  return lost.wasShown;
}

int RootPresenter::FreeEarlierShows() {
  std::lock_guard guard(lock_);
  return connection_ ? rootPixmap_.FreeEarlierShows() : 0;
}

bool RootPresenter::Yielded() const {
  std::lock_guard guard(lock_);
  return yielded_;
}

void RootPresenter::LeaveWithColour(std::uint32_t xrgb) {
  std::lock_guard guard(lock_);
  if (left_) return;
  left_ = true;
  const bool published = rootPixmap_.shown() != None;
  // A lent pixmap another setter has taken over (and may have freed) is not ours to free.
  if (shownLent_ != 0 && rootPixmap_.PublishedPixmap() != rootPixmap_.shown()) KeepShownLentPixmap();
  rootPixmap_.LeaveWithColour(layout_.Pack(xrgb));
  FreeLentPixmaps();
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
  LeaveKeepingPictureLocked();
}

void RootPresenter::LeaveKeepingPictureLocked() {
  left_ = true;
  if (shownLent_ != 0 && !yielded_) {
    // The surface's memory changes or goes with us: the picture stays in a pixmap of its own,
    // copied by the server.
    const LentPixmap* shown = FindLent(shownLent_, true);
    if (shown && rootPixmap_.PublishCopyOf(shown->pixmap, shown->width, shown->height, gc_)) shownLent_ = 0;
  }
  // Where that failed, the lent pixmap stays published and retained, showing its memory.
  KeepShownLentPixmap();
  FreeLentPixmaps();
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
  if (!connection_) return false;
  if (rootPixmap_.IsOurs(pixmap)) return true;
  return pixmap != None && std::any_of(lent_.begin(), lent_.end(), [&](const LentPixmap& l) { return l.pixmap == pixmap; });
}

PixelLayout RootPresenter::Layout() const {
  std::lock_guard guard(lock_);
  return layout_;
}

}  // namespace platform::x11
