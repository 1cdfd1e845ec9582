/*
 * Joins the desktop interface to a compositor link and a store of frames. Open connects first and
 * builds the object only on a compositor that will do; the constructor then makes the wake-up, the
 * frames that signal it and the link, and starts the link last. Changes of layout and input come
 * back through the link's hooks and go out as notifications, while the queries ask the link for
 * its layout afresh on each call. The lock here covers the colour and the wallpaper path, and
 * Close stops the link once.
 */
#include "platform/wayland/wayland_desktop.h"

#include <cstdio>

#include "platform/user/message_box.h"
#include "platform/wayland/kept_colour.h"

namespace platform::wayland {
namespace {

// A COLORREF keeps red in its low byte and XRGB keeps it in bits 16 to 23, so red and blue change
// places: RGB(58, 110, 165) is 0x00A56E3A and becomes 0x003A6EA5. The top byte is dropped.
std::uint32_t ToXrgb(COLORREF colour) {
  return (static_cast<std::uint32_t>(GetRValue(colour)) << 16) | (static_cast<std::uint32_t>(GetGValue(colour)) << 8) |
         GetBValue(colour);
}

}  // namespace

std::shared_ptr<WaylandDesktop> WaylandDesktop::Open(const std::string& displayName) {
  auto link = CompositorLink::Connect(displayName.c_str());
  if (!link || !link->OffersLayerShell()) return nullptr;
  return std::make_shared<WaylandDesktop>(displayName, std::move(link));
}

WaylandDesktop::WaylandDesktop(std::string displayName, std::unique_ptr<CompositorLink> link)
    : displayName_(std::move(displayName)),
      wakeup_(std::make_shared<Wakeup>()),
      frames_(std::make_shared<ScreenFrames>([wakeup = wakeup_] { wakeup->Signal(); })),
      link_(std::move(link)),
      background_(KeptDesktopColour()) {
  // The fill is set before the link starts, so the link begins with the right colour.
  frames_->SetFill(ToXrgb(background_));
  CompositorLink::Hooks hooks;
  // The hooks hold a bare this, so none may run once the object is gone: the destructor stops the
  // link before the members go.
  hooks.layoutChanged = [this](const ScreenLayout& layout) { LayoutChanged(layout); };
  hooks.input = [this](const desktop::DesktopInput& input) { DeliverInput(input); };
  link_->Start(frames_, wakeup_, std::move(hooks));
}

WaylandDesktop::~WaylandDesktop() { Close(); }

void WaylandDesktop::Close() {
  // The exchange lets one caller through to Stop; a second call, the destructor's included,
  // returns at once.
  if (closed_.exchange(true)) return;
  link_->Stop();
}

// On the event thread: the display adapter hears a new mode, and rebuilds and redraws its
// surfaces as after any change of mode.
void WaylandDesktop::LayoutChanged(const ScreenLayout& layout) {
  if (layout.Empty()) return;  // no output for now: the last screen stays until one comes
  // The 32 and 60 are constants, not read from the outputs, and must match what CurrentMode
  // returns.
  NotifyModeChanged(desktop::DisplayMode{layout.width, layout.height, 32, 60});
  NotifyWorkAreaChanged(RECT{0, 0, layout.width, layout.height});
}

std::vector<desktop::Output> WaylandDesktop::Outputs() const {
  ScreenLayout layout = link_->Layout();
  if (layout.outputs.empty()) return DesktopBackend::Outputs();
  // The layout is a local copy, so its list can be moved out; a member of a local would otherwise
  // be copied.
  return std::move(layout.outputs);
}

desktop::DisplayMode WaylandDesktop::CurrentMode() const {
  const ScreenLayout layout = link_->Layout();
  if (layout.Empty()) return desktop::DisplayMode{};
  return desktop::DisplayMode{layout.width, layout.height, 32, 60};
}

COLORREF WaylandDesktop::BackgroundColour() const {
  std::lock_guard guard(lock_);
  return background_;
}

void WaylandDesktop::SetBackgroundColour(COLORREF colour) {
  {
    std::lock_guard guard(lock_);
    background_ = colour & 0x00FFFFFF;
  }
  // The lock is released before the notification: a listener that reads BackgroundColour would
  // otherwise wait on a mutex its own thread holds.
  frames_->SetFill(ToXrgb(colour));
  NotifyColourChanged(colour & 0x00FFFFFF);
}

// Wayland tells a client nothing of the panels' reserved space: the whole screen.
RECT WaylandDesktop::WorkArea() const {
  const desktop::DisplayMode mode = CurrentMode();
  return RECT{0, 0, mode.width, mode.height};
}

std::string WaylandDesktop::WallpaperPath() const {
  std::lock_guard guard(lock_);
  return ownWallpaperPath_;
}

void WaylandDesktop::SetWallpaperPath(const std::string& path) {
  std::lock_guard guard(lock_);
  ownWallpaperPath_ = path;
}

int WaylandDesktop::ShowMessageBox(const desktop::MessageBoxRequest& request) {
  const int answer = user::DefaultMessageBoxAnswer(request.style);
  std::fprintf(stderr, "[message box] %s: %s (answer %d)\n", request.caption.c_str(), request.text.c_str(), answer);
  return answer;
}

std::string WaylandDesktop::StatusText() const {
  // One snapshot serves the whole text, so the screen size and the list of outputs agree.
  const ScreenLayout layout = link_->Layout();
  std::string outputs;
  for (const desktop::Output& output : layout.outputs) {
    char line[160];
    // A long output name is cut to fit the line, and the whole text likewise to 1023 characters.
    std::snprintf(line, sizeof line, "%s%s %ldx%ld at %ld,%ld scale %d", outputs.empty() ? "" : ", ",
                  output.name.empty() ? "(unnamed)" : output.name.c_str(),
                  static_cast<long>(output.area.right - output.area.left),
                  static_cast<long>(output.area.bottom - output.area.top), static_cast<long>(output.area.left),
                  static_cast<long>(output.area.top), output.scale);
    outputs += line;
  }
  char text[1024];
  std::snprintf(text, sizeof text,
                "display: wayland on %s, %dx%d\n"
                "outputs: %s\n"
                "frames: wl_shm buffers on background layer surfaces, paced by frame callbacks, %llu presented, "
                "%llu committed\n"
                "compositor: %s\n"
                "input: %s\n",
                displayName_.empty() ? "$WAYLAND_DISPLAY" : displayName_.c_str(), layout.width, layout.height,
                outputs.empty() ? "none" : outputs.c_str(),
                static_cast<unsigned long long>(frames_->FramesPresented()),
                static_cast<unsigned long long>(link_->FramesCommitted()),
                link_->Lost() ? "gone (the pictures are no longer shown)" : "connected",
                "the pointer over our surfaces");
  return text;
}

}  // namespace platform::wayland
