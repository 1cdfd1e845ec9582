#include "platform/x11/x11_desktop.h"

#include <cstdio>

#include "platform/registry/registry.h"
#include "platform/user/message_box.h"
#include "platform/user/queue_integration.h"
#include "platform/user/user.h"
#include "platform/x11/desktop_colour.h"

namespace platform::x11 {
namespace {

constexpr const char* kDesktopKey = "Control Panel\\Desktop";
constexpr const char* kWallpaperValue = "Wallpaper";
constexpr const char* kForeignPrefix = "X11 root pixmap ";

// The system wallpaper value, as a wallpaper set the usual way leaves it.
void WriteSystemWallpaper(const std::string& path) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  RegSetValueEx(key, kWallpaperValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                static_cast<DWORD>(path.size() + 1));
  RegCloseKey(key);
}

std::string ReadSystemWallpaper() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char text[260] = {};
  DWORD size = sizeof text - 1;
  DWORD type = 0;
  const LONG result = RegQueryValueEx(key, kWallpaperValue, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS && type == REG_SZ ? std::string(text) : std::string();
}

std::string Describe(Pixmap pixmap) {
  char text[64];
  std::snprintf(text, sizeof text, "%s0x%lx", kForeignPrefix, static_cast<unsigned long>(pixmap));
  return text;
}

desktop::DisplayMode ToDisplayMode(const ScreenMode& mode) {
  return desktop::DisplayMode{mode.width, mode.height, mode.bitsPerPixel, mode.refreshRate};
}

}  // namespace

std::shared_ptr<X11Desktop> X11Desktop::Open(const std::string& displayName, bool* refused, pid_t* otherShow) {
  ShowClaim::Outcome claim = ShowClaim::Take(displayName);
  if (refused) *refused = claim.refused;
  if (otherShow) *otherShow = claim.otherShow;
  if (!claim.claim) return nullptr;
  auto presenter = RootPresenter::Open(displayName);
  if (!presenter || !presenter->Layout().Supported()) return nullptr;
  auto probe = XConnection::Open(displayName);
  if (!probe) return nullptr;
  const COLORREF startColour = DesktopColourAtStart(*probe);
  // A show that was killed left its pixmaps retained in the server: this show holds the
  // display now, so whatever another show of ours made (and does not stay published) is theirs.
  if (claim.claim->Holds()) presenter->FreeEarlierShows();
  return std::make_shared<X11Desktop>(displayName, std::move(presenter), startColour, std::move(claim.claim));
}

X11Desktop::X11Desktop(std::string displayName, std::shared_ptr<RootPresenter> presenter, COLORREF startColour,
                       std::unique_ptr<ShowClaim> claim)
    : displayName_(std::move(displayName)),
      presenter_(std::move(presenter)),
      claim_(std::move(claim)),
      background_(startColour) {
  presenter_->SetDesktopColour(ToXrgb(startColour));
  StartEvents();
}

X11Desktop::~X11Desktop() { Close(); }

void X11Desktop::Close() {
  if (closed_.exchange(true)) return;
  if (events_) events_->Stop();
  // The desktop gets back its colour as the program leaves it (the user's, once the show has
  // given it back). A desktop let through beside the show that holds the display (a second
  // copy of its session, on its way out) leaves the root alone unless it showed something.
  if (!claim_ || claim_->Holds() || presenter_->PublishedPixmap() != None) {
    presenter_->LeaveWithColour(ToXrgb(BackgroundColour()));
  }
  presenter_->Close();
  // The display is free for another show once this one has left it, while its server still
  // answers (a test's server goes right after the desktop is closed).
  claim_.reset();
}

void X11Desktop::StartEvents() {
  DesktopEvents::Options options;
  std::weak_ptr<RootPresenter> presenter = presenter_;
  options.isOurPixmap = [presenter](Pixmap pixmap) {
    auto alive = presenter.lock();
    return alive && alive->IsOurs(pixmap);
  };
  options.takeOwnRootChange = [presenter] {
    auto alive = presenter.lock();
    return alive && alive->TakeOwnRootChange();
  };
  presenter_->CountOwnRootChanges();
  events_ = DesktopEvents::Start(displayName_, *this, std::move(options));
  const DesktopStatus status = events_ ? events_->CurrentStatus() : DesktopStatus{};
  if (status.foreignWallpaper) {
    // Another program's wallpaper was there first: it stays until the desktop is taken back.
    presenter_->Yield();
    WriteSystemWallpaper(WallpaperPath());
  } else if (ReadSystemWallpaper().rfind(kForeignPrefix, 0) == 0) {
    WriteSystemWallpaper("");  // what an earlier run noted has gone
  }
}

desktop::DisplayMode X11Desktop::CurrentMode() const {
  return events_ ? ToDisplayMode(events_->CurrentStatus().mode) : desktop::DisplayMode{};
}

COLORREF X11Desktop::BackgroundColour() const {
  std::lock_guard guard(lock_);
  return background_;
}

void X11Desktop::SetBackgroundColour(COLORREF colour) {
  {
    std::lock_guard guard(lock_);
    background_ = colour & 0x00FFFFFF;
  }
  presenter_->SetDesktopColour(ToXrgb(colour & 0x00FFFFFF));
  NotifyColourChanged(colour & 0x00FFFFFF);
}

RECT X11Desktop::WorkArea() const {
  if (!events_) {
    const desktop::DisplayMode mode = CurrentMode();
    return RECT{0, 0, mode.width, mode.height};
  }
  return events_->CurrentStatus().workArea;
}

std::string X11Desktop::WallpaperPath() const {
  if (events_ && events_->CurrentStatus().foreignWallpaper) return Describe(events_->CurrentStatus().foreignPixmap);
  std::lock_guard guard(lock_);
  return ownWallpaperPath_;
}

void X11Desktop::SetWallpaperPath(const std::string& path) {
  {
    std::lock_guard guard(lock_);
    ownWallpaperPath_ = path;
  }
  if (path.empty() && (presenter_->Yielded() || (events_ && events_->CurrentStatus().foreignWallpaper))) {
    presenter_->TakeBack();
  }
}

int X11Desktop::ShowMessageBox(const desktop::MessageBoxRequest& request) {
  const int answer = user::DefaultMessageBoxAnswer(request.style);
  std::fprintf(stderr, "[message box] %s: %s (answer %d)\n", request.caption.c_str(), request.text.c_str(), answer);
  return answer;
}

std::string X11Desktop::StatusText() const {
  const DesktopStatus status = events_ ? events_->CurrentStatus() : DesktopStatus{};
  const RootPresentStats stats = presenter_->Stats();
  const char* transport = presenter_->PixmapInSharedMemory() ? "root pixmap in shared memory"
                          : presenter_->Transport() == FrameImage::Transport::SharedMemory
                              ? "XShm puts into the root pixmap"
                              : "XPutImage into the root pixmap (no shared memory)";
  char text[768];
  std::snprintf(text, sizeof text,
                "display: x11 on %s, %dx%d, %d bits, %d Hz\n"
                "frames: %s, %llu presented, %llu of them from the overlay's own memory\n"
                "compositing manager: %s\n"
                "another program's wallpaper: %s\n"
                "another program's desktop window covers the root: %s\n"
                "input: %s\n",
                displayName_.empty() ? "$DISPLAY" : displayName_.c_str(), status.mode.width, status.mode.height,
                status.mode.bitsPerPixel, status.mode.refreshRate, transport,
                static_cast<unsigned long long>(stats.presentations), static_cast<unsigned long long>(stats.lentFrames),
                status.compositingManager ? "running (each frame announced as a new wallpaper)" : "none",
                status.foreignWallpaper ? "yes (the show waits until the desktop is taken back)" : "no",
                status.coveredByDesktopWindow ? "yes (the pictures cannot be seen)" : "no",
                status.rawInput ? "XInput 2 raw events over the bare desktop" : "none (no XInput 2)");
  return text;
}

// ---- Events, on the event thread ------------------------------------------------------------------

void X11Desktop::PointerMoved(POINT at) {
  desktop::DesktopInput input;
  input.kind = desktop::DesktopInput::Kind::PointerMove;
  input.at = at;
  DeliverInput(input);
}

void X11Desktop::WheelTurned(int delta, POINT at) {
  desktop::DesktopInput input;
  input.kind = desktop::DesktopInput::Kind::Wheel;
  input.at = at;
  input.wheelDelta = delta;
  DeliverInput(input);
}

void X11Desktop::KeyPressed(UINT virtualKey, POINT at) {
  desktop::DesktopInput input;
  input.kind = desktop::DesktopInput::Kind::KeyDown;
  input.at = at;
  input.key = virtualKey;
  DeliverInput(input);
}

void X11Desktop::ActivationChanged(bool desktopActive) {
  desktop::DesktopInput input;
  input.kind = desktopActive ? desktop::DesktopInput::Kind::Activated : desktop::DesktopInput::Kind::Deactivated;
  DeliverInput(input);
}

void X11Desktop::WorkAreaChanged(const RECT& area) { NotifyWorkAreaChanged(area); }

void X11Desktop::ModeChanged(const ScreenMode& mode) { NotifyModeChanged(ToDisplayMode(mode)); }

void X11Desktop::ScreenResized(int width, int height) { presenter_->ScreenResized(width, height); }

void X11Desktop::ForeignWallpaperChanged(bool present) {
  if (!present) {
    // Taken back, or removed by the other program: then the desktop is ours again, and what was
    // noted of it goes, so that a show stopped for it starts again.
    if (presenter_->Yielded()) presenter_->TakeBack();
    if (ReadSystemWallpaper().rfind(kForeignPrefix, 0) == 0) WriteSystemWallpaper("");
    return;
  }
  presenter_->Yield();
  WriteSystemWallpaper(WallpaperPath());
}

void X11Desktop::WindowDestroyed(Window window) { presenter_->HolderGone(window); }

void X11Desktop::RegisteredMessage(const std::string& name, std::uint32_t wParam, std::int32_t lParam) {
  user::DeliverExternalMessage(HWND_BROADCAST, name.c_str(), static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

}  // namespace platform::x11
