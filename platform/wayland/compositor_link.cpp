/*
 * Connects to the compositor, binds its globals and keeps the outputs painted from a dedicated
 * thread. Connect gathers the globals and output places; Start then takes the frames and hooks and
 * launches the thread. Each turn of the thread waits for events, rebuilds the layout if an output
 * changed and then lets the outputs paint. A changed output only marks the layout dirty, and the
 * turn does the work. Stop joins the thread before it touches the surfaces again, so the Wayland
 * objects need no lock.
 */
#include "platform/wayland/compositor_link.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/wayland/screen_frames.h"
#include "wayland_protocols/wlr-layer-shell-unstable-v1-client-protocol.h"
#include "wayland_protocols/xdg-output-unstable-v1-client-protocol.h"

namespace platform::wayland {
namespace {

// The versions this desktop speaks (the compositor's, when older).
constexpr std::uint32_t kCompositorVersion = 4;  // damage in buffer coordinates
constexpr std::uint32_t kLayerShellVersion = 2;
constexpr std::uint32_t kXdgOutputVersion = 3;
constexpr std::uint32_t kSeatVersion = 5;        // pointer frames and discrete wheel steps
constexpr std::uint32_t kOutputVersion = 4;      // output names

template <typename Proxy>
Proxy* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
            std::uint32_t wanted) {
  // Asking for more than is offered is a protocol error: offered 6 and wanted 4 binds 4, offered 3
  // binds 3.
  return static_cast<Proxy*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

}  // namespace

CompositorLink::CompositorLink(wl_display* display) : display_(display) {}

std::unique_ptr<CompositorLink> CompositorLink::Connect(const char* displayName) {
  wl_display* display = wl_display_connect(displayName && *displayName ? displayName : nullptr);
  if (!display) return nullptr;
  // From here the link owns the display, so the early return below also disconnects it. Its
  // address is the listeners' data, so the link must stay where it is.
  std::unique_ptr<CompositorLink> link(new CompositorLink(display));
  static const wl_registry_listener registryListener = {.global = &OnGlobal, .global_remove = &OnGlobalRemove};
  link->registry_ = wl_display_get_registry(display);
  wl_registry_add_listener(link->registry_, &registryListener, link.get());
  // The first round trip lists the globals, the second the outputs' descriptions.
  if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) return nullptr;
  link->RefreshLayout();
  return link;
}

CompositorLink::~CompositorLink() {
  // The thread must be gone before its objects are destroyed, and the proxies must go before the
  // connection they belong to.
  Stop();
  DestroyAll();
  wl_display_disconnect(display_);
}

// ---- Globals ---------------------------------------------------------------------------------

void CompositorLink::OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                              std::uint32_t version) {
  auto* self = static_cast<CompositorLink*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    self->compositor_ = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, kCompositorVersion);
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    self->shm_ = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
    self->layerShell_ =
        Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, kLayerShellVersion);
  } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
    self->xdgOutputs_ =
        Bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, kXdgOutputVersion);
    // Outputs announced before the manager get their xdg-output now.
    for (const auto& [outputName, output] : self->outputs_) output->AttachXdgOutput(self->xdgOutputs_);
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->pointer_) {
    auto* seat = Bind<wl_seat>(registry, name, &wl_seat_interface, version, kSeatVersion);
    self->pointer_ = std::make_unique<PointerInput>(
        seat, [self](wl_surface* surface) { return self->SurfaceOrigin(surface); },
        [self](const desktop::DesktopInput& input) {
          // Set by the first input that arrives, not by the seat, which may have no pointer.
          self->hasPointer_.store(true);
          if (self->hooks_.input) self->hooks_.input(input);
        });
  } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
    self->AddOutput(name, version);
  }
}

void CompositorLink::AddOutput(std::uint32_t name, std::uint32_t version) {
  auto* output = Bind<wl_output>(registry_, name, &wl_output_interface, version, kOutputVersion);
  OutputSurface::Hooks hooks;
  // Only a flag: several outputs changing in one batch of events cost one rebuild of the layout.
  hooks.placeChanged = [this] { layoutDirty_ = true; };
  hooks.wantsPaint = [this] {
    if (wakeup_) wakeup_->Signal();
  };
  outputs_[name] = std::make_unique<OutputSurface>(name, output, xdgOutputs_, std::move(hooks));
  if (started_) outputs_[name]->EnsureSurface(compositor_, layerShell_);
}

void CompositorLink::OnGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
  auto* self = static_cast<CompositorLink*>(data);
  // The event comes for globals of other kinds too; a name that is no output's erases nothing.
  // Erasing an output destroys its surface as well.
  if (self->outputs_.erase(name) > 0) self->layoutDirty_ = true;
}

// ---- The screen ------------------------------------------------------------------------------

void CompositorLink::RefreshLayout() {
  layoutDirty_ = false;
  std::vector<desktop::Output> places;
  for (const auto& [name, output] : outputs_) {
    if (!output->Known()) continue;
    const OutputPlace& place = output->Place();
    places.push_back(desktop::Output{static_cast<int>(name), place.area, place.name, place.scale});
  }
  ScreenLayout layout = LayoutOf(places);
  for (const auto& [name, output] : outputs_) {
    if (!output->Known()) continue;
    const RECT& area = output->Place().area;
    // Compositor places may start anywhere, even below zero, while screen places count from the
    // layout's origin. With the origin at (-1280, 0), an output at (0, 0) lies at (1280, 0) on the
    // screen.
    output->SetScreenOrigin(POINT{area.left - layout.origin.x, area.top - layout.origin.y});
    // Done before the comparison below, so an output whose surface was closed gets a new one even
    // when the layout is unchanged.
    if (started_) output->EnsureSurface(compositor_, layerShell_);
  }
  {
    std::lock_guard guard(layoutLock_);
    if (layout == layout_) return;
    layout_ = layout;
  }
  if (hooks_.layoutChanged) hooks_.layoutChanged(layout);
}

ScreenLayout CompositorLink::Layout() const {
  std::lock_guard guard(layoutLock_);
  return layout_;
}

std::optional<POINT> CompositorLink::SurfaceOrigin(wl_surface* surface) const {
  ScreenLayout layout = Layout();
  for (const auto& [name, output] : outputs_) {
    if (output->Surface() != surface) continue;
    const RECT& area = output->Place().area;
    return POINT{area.left - layout.origin.x, area.top - layout.origin.y};
  }
  return std::nullopt;
}

// ---- The event thread ------------------------------------------------------------------------

void CompositorLink::Start(std::shared_ptr<ScreenFrames> frames, std::shared_ptr<Wakeup> wakeup, Hooks hooks) {
  frames_ = std::move(frames);
  wakeup_ = std::move(wakeup);
  hooks_ = std::move(hooks);
  started_ = true;
  for (const auto& [name, output] : outputs_) output->EnsureSurface(compositor_, layerShell_);
  wl_display_flush(display_);
  thread_ = std::thread([this] { Run(); });
}

void CompositorLink::Stop() {
  // Not joinable means never started or already stopped, so a second call, as from the destructor,
  // does nothing.
  if (!thread_.joinable()) return;
  // The flag goes first: the thread sleeps in poll without a timeout, and when woken it must find
  // the flag set.
  stopping_.store(true);
  wakeup_->Signal();
  thread_.join();
  // Our surfaces leave the outputs now, not when the connection closes.
  for (const auto& [name, output] : outputs_) output->RemoveSurface();
  wl_display_roundtrip(display_);
}

// Waits for the compositor's events or a wake-up, and reads the events; false when the
// compositor has gone.
bool CompositorLink::WaitForEvents() {
  // The call refuses while events are queued, so they are dispatched first. Once it succeeds, each
  // path must read or cancel, else the library goes on waiting for this reader.
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0) return false;
  }
  // EAGAIN means the socket is full for now, which is no loss of the compositor.
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(display_);
    return false;
  }
  pollfd fds[2] = {{wl_display_get_fd(display_), POLLIN, 0}, {wakeup_->Fd(), POLLIN, 0}};
  // A signal may interrupt the wait; revents are then still zero, so the read is cancelled and Run
  // comes round again.
  if (poll(fds, 2, -1) < 0 && errno != EINTR) {
    wl_display_cancel_read(display_);
    return false;
  }
  if (fds[0].revents & POLLIN) {
    if (wl_display_read_events(display_) < 0) return false;
  } else {
    wl_display_cancel_read(display_);
  }
  if (fds[0].revents & (POLLERR | POLLHUP)) return false;
  if (fds[1].revents & POLLIN) wakeup_->Drain();
  return wl_display_dispatch_pending(display_) >= 0;
}

void CompositorLink::Run() {
  while (!stopping_.load()) {
    if (!WaitForEvents()) {
      lost_.store(true);
      return;
    }
    // Layout before paint: the changes are cut to each output by its origin on the screen, which
    // must be up to date.
    if (layoutDirty_) RefreshLayout();
    PaintOutputs();
  }
}

void CompositorLink::PaintOutputs() {
  // Taken once per turn and given to every output. One that cannot paint yet keeps its share as
  // damage, so nothing is lost with the list.
  const std::vector<RECT> changes = frames_->TakeChanges();
  std::uint64_t committed = 0;
  for (const auto& [name, output] : outputs_) {
    if (!changes.empty()) output->Damage(changes);
    if (output->Paint(shm_, *frames_)) ++committed;
  }
  // Counts commits per output: two outputs painted in one turn add 2.
  if (committed) committed_.fetch_add(committed);
}

void CompositorLink::DestroyAll() {
  outputs_.clear();
  pointer_.reset();
  if (layerShell_) zwlr_layer_shell_v1_destroy(layerShell_);
  if (xdgOutputs_) zxdg_output_manager_v1_destroy(xdgOutputs_);
  if (shm_) wl_shm_destroy(shm_);
  if (compositor_) wl_compositor_destroy(compositor_);
  if (registry_) wl_registry_destroy(registry_);
  layerShell_ = nullptr;
  xdgOutputs_ = nullptr;
  shm_ = nullptr;
  compositor_ = nullptr;
  registry_ = nullptr;
  wl_display_flush(display_);
}

}  // namespace platform::wayland
