// The X11 desktop's presentation: the presenter's frames go into the root window's background
// pixmap, only the rectangles that changed, and the root shows them at once. Under a
// compositing manager the published property is written again after each frame, which is what
// makes the manager repaint the desktop from the pixmap.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ddraw/present_backend.h"
#include "platform/x11/frame_image.h"
#include "platform/x11/lent_root_screen.h"
#include "platform/x11/root_pixmap.h"
#include "platform/x11/segment_image.h"
#include "platform/x11/x_connection.h"

namespace platform::x11 {

struct RootPresentStats {
  std::uint64_t presentations = 0;  // calls of Present that reached the server
  std::uint64_t pixels = 0;         // pixels sent, summed over every rectangle
  std::uint64_t pixmaps = 0;        // pixmaps published (the first, and one per size change)
  std::uint64_t lentFrames = 0;     // presentations shown from a surface's own memory
};

class RootPresenter final : public ddraw::PresentBackend, public std::enable_shared_from_this<RootPresenter> {
 public:
  struct Options {
    bool allowSharedMemory = true;  // XShm images, else XPutImage
    bool allowSharedPixmap = true;  // the root's pixmap in the image's memory, where offered
  };
  // Null when the display does not answer. The root is left as it is until the first frame.
  static std::shared_ptr<RootPresenter> Open(const std::string& displayName, Options options);
  static std::shared_ptr<RootPresenter> Open(const std::string& displayName) { return Open(displayName, Options{}); }
  explicit RootPresenter(std::unique_ptr<XConnection> connection, Options options);
  ~RootPresenter() override;

  void Present(const std::vector<RECT>& region, const ddraw::XrgbImage& screen) override;
  // Where the screen's layout is 0x00RRGGBB in 32 bits, the presenter composes straight into the
  // image (with a pixmap in shared memory: into the root's pixmap itself).
  bool ComposeInto(int width, int height, const std::function<void(const ddraw::FrameTarget&)>& compose) override;
  void ShowComposed(const std::vector<RECT>& region) override;
  // Where the server makes pixmaps in shared memory and the screen stores 0x00RRGGBB in 32
  // bits, an overlay covering the screen lives in a segment that a pixmap of ours uses: the
  // root shows it as it stands, and a frame costs the server's one copy onto the screen.
  std::shared_ptr<desktop::LentScreen> LendScreen(int width, int height) override;
  bool CanShowLent(const desktop::LentScreen& screen) override;
  void ShowLent(const std::shared_ptr<desktop::LentScreen>& screen, const std::vector<RECT>& region) override;

  // The root window has just been given a new size (a RandR change, heard before the display
  // emulation hears it settle). From now on only frames of the root's size are shown: the
  // latest frame when it has that size, else a new pixmap of the desktop colour until one does.
  // Nothing the root showed at the old size stays, whatever the server or a compositing
  // manager made of it.
  void ScreenResized(int width, int height);
  // The desktop's colour (0x00RRGGBB): what the root shows where no frame fits it.
  void SetDesktopColour(std::uint32_t xrgb);

  // Another program's wallpaper is on the root: frames are kept but not shown. When it is a
  // pixmap of ours that the other program drew its picture into, that pixmap is theirs now:
  // frames go into new memory and a new pixmap when the desktop is taken back.
  void Yield();
  // From now on changes of _XROOTPMAP_ID that we make are counted; TakeOwnRootChange tells each
  // notice of one of ours (true) from a change another program made (false). Any thread.
  void CountOwnRootChanges() { rootPixmap_.CountOwnChanges(); }
  bool TakeOwnRootChange() { return rootPixmap_.TakeOwnChange(); }
  // Takes the desktop back from another program's wallpaper (its pixmap freed when both
  // properties agree) and shows the latest frame whole.
  void TakeBack();
  bool Yielded() const;
  // A window was destroyed: when it witnessed a pixmap of ours, another program ended its
  // holder (the setters' hand-over). The pixmap is forgotten, never freed by us; when the root
  // showed it, the desktop has been taken and the presenter yields. True then.
  bool HolderGone(Window witness);
  // Frees what earlier shows of ours left in the server, except a picture still published (for
  // the one show that owns the display). The number freed.
  int FreeEarlierShows();

  // Leaving: the desktop gets the plain colour (0x00RRGGBB) and the properties go, or the
  // latest picture stays published.
  void LeaveWithColour(std::uint32_t xrgb);
  void LeaveKeepingPicture();
  // Leaves (keeping the picture, unless left already) and closes the connection: nothing of this
  // object talks to the server afterwards. The destructor does it too.
  void Close();

  RootPresentStats Stats() const;
  FrameImage::Transport Transport() const;
  // The published pixmap lives in our image's memory: frames need no copy to the server.
  bool PixmapInSharedMemory() const;
  Pixmap PublishedPixmap() const;  // ours, None before the first frame
  bool IsOurs(Pixmap pixmap) const;
  PixelLayout Layout() const;

 private:
  // Under lock_: a new image when the size changed (true then); a pixmap of the image's size
  // published when there is none of it (true then); the rectangles sent from the image.
  bool EnsureImage(int width, int height);
  // Under lock_: the rectangles (clipped to the image) shown on the root, unless yielded.
  void Show(std::vector<RECT> rects);
  bool EnsurePixmap();
  bool PublishPixmap();
  // Under lock_: whether a frame of this size may be shown on the root as it is now.
  bool FitsRoot(int width, int height) const;
  // Under lock_: the latest frame (a lent screen or the image) shown whole in a pixmap of ours,
  // when it holds a frame of the root's size; false otherwise.
  bool ShowLatestWhole();
  // Under lock_: a new pixmap of the root's size in the desktop colour, published and shown.
  void ShowDesktopColour();
  // The rectangles repainted from the published pixmap, each first put there by `put` when
  // given (a pixmap that is not the memory the frame is in).
  using PutRect = std::function<void(const RECT&)>;
  void SendRects(const std::vector<RECT>& rects, const PutRect& put);
  PutRect PutFromImage();

  // A surface's memory lent by LendScreen, and the pixmap that shows it.
  struct LentPixmap {
    std::uint64_t serial = 0;
    std::shared_ptr<SharedSegment> segment;  // mapped for as long as one of us needs it
    int width = 0;
    int height = 0;
    Pixmap pixmap = None;   // made when first shown, on a retained connection of its own
    bool returned = false;  // the surface let go: freed once the root shows another pixmap
    // Where the server makes no pixmaps in shared memory: the segment attached for puts into
    // our own pixmap instead.
    std::unique_ptr<SegmentImage> image;
  };
  // Everything below under lock_.
  // The lent screen of that serial (0: none), unless the surface let go of it (`returnedToo`).
  LentPixmap* FindLent(std::uint64_t serial, bool returnedToo = false);
  void ReturnLent(std::uint64_t serial);
  void FreeLent(std::uint64_t serial);
  // Frees a lent pixmap the root no longer shows once its surface has let go of it.
  void FreeIfReturned(std::uint64_t serial);
  // Makes the lent pixmap the root's background (made first when needed); false when the
  // server refuses the pixmap.
  bool ShowLentPixmap(LentPixmap& lent);
  // Without shared-memory pixmaps: the rectangles put from the lent segment into our pixmap
  // (a new one of its size, filled from it, when there is none).
  void ShowLentByPuts(LentPixmap& lent, std::vector<RECT> rects);
  bool PublishFromLent(LentPixmap& lent);
  // The root shows our own pixmap again instead of a lent one.
  void LeaveLentPixmap();
  // The latest frame, when it was a lent screen, copied into the image, which is then current
  // (only where the server refused the lent pixmap: the copy reads memory the surface owns).
  void TakeLatestIntoImage();
  void FreeLentPixmaps();
  // The lent pixmap the root shows is left alive and forgotten (shown by nothing of ours now).
  void KeepShownLentPixmap();
  void LeaveKeepingPictureLocked();

  mutable std::mutex lock_;
  std::unique_ptr<XConnection> connection_;  // guarded by lock_; null once closed
  Options options_;
  RootPixmap rootPixmap_;                    // guarded by lock_
  std::unique_ptr<FrameImage> image_;        // guarded by lock_
  bool imageFresh_ = false;                  // guarded by lock_: image_ is new, no frame in it yet
  GC gc_ = nullptr;                          // guarded by lock_
  PixelLayout layout_;                       // guarded by lock_
  bool sharedPixmaps_ = false;               // the server offers them (fixed after the constructor)
  bool pixmapShared_ = false;                // guarded by lock_: the published pixmap is the image
  bool yielded_ = false;                     // guarded by lock_
  bool left_ = false;                        // guarded by lock_
  RootPresentStats stats_;                   // guarded by lock_
  bool lendable_ = false;                    // screens may be lent (fixed after the constructor)
  bool sharedImages_ = false;                // XShm images (fixed after the constructor)
  std::vector<LentPixmap> lent_;             // guarded by lock_
  std::uint64_t nextLentSerial_ = 1;         // guarded by lock_
  std::uint64_t shownLent_ = 0;              // guarded by lock_: the lent screen the root shows, 0 none
  std::uint64_t latestLent_ = 0;             // guarded by lock_: the latest frame was this lent screen
  // Guarded by lock_: the root's size. Until a RandR change has been heard frames of any size
  // are shown (nothing resizes the root under them otherwise).
  int rootWidth_ = 0;
  int rootHeight_ = 0;
  bool rootResized_ = false;
  bool ownIsBlank_ = false;                  // guarded by lock_: our pixmap holds the desktop colour, no frame
  std::uint32_t desktopXrgb_ = 0;            // guarded by lock_
};

}  // namespace platform::x11
