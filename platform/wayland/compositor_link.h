// The connection to a Wayland compositor and its event thread: the globals the desktop uses
// (compositor, shm, layer shell, xdg-output, seat), one OutputSurface per output, the screen
// they make together, and the thread that dispatches the compositor's events and commits frames
// when the outputs ask for them. Every Wayland object is touched only by that thread once it
// runs (and before, by the thread that connects); other threads read snapshots.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/desktop/desktop_types.h"
#include "platform/wayland/output_surface.h"
#include "platform/wayland/pointer_input.h"
#include "platform/wayland/screen_layout.h"
#include "platform/wayland/wakeup.h"

struct wl_compositor;
struct wl_display;
struct wl_registry;
struct wl_shm;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;

namespace platform::wayland {

class ScreenFrames;

class CompositorLink {
 public:
  struct Hooks {
    // The screen or an output changed (on the event thread, outside the link's locks).
    std::function<void(const ScreenLayout&)> layoutChanged;
    std::function<void(const desktop::DesktopInput&)> input;
  };

  // Connects and learns the globals and outputs; null when no compositor answers on
  // `displayName` (null or empty: $WAYLAND_DISPLAY).
  static std::unique_ptr<CompositorLink> Connect(const char* displayName);
  ~CompositorLink();
  CompositorLink(const CompositorLink&) = delete;
  CompositorLink& operator=(const CompositorLink&) = delete;

  bool OffersLayerShell() const { return layerShell_ != nullptr; }
  // Makes a background surface on every output and starts the event thread.
  void Start(std::shared_ptr<ScreenFrames> frames, std::shared_ptr<Wakeup> wakeup, Hooks hooks);
  // Ends the thread and takes our surfaces off the outputs (the destructor does it too).
  void Stop();

  ScreenLayout Layout() const;
  std::uint64_t FramesCommitted() const { return committed_.load(); }
  bool Lost() const { return lost_.load(); }
  bool HasPointer() const { return hasPointer_.load(); }

 private:
  explicit CompositorLink(wl_display* display);
  static void OnGlobal(void*, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version);
  static void OnGlobalRemove(void*, wl_registry*, std::uint32_t name);

  void AddOutput(std::uint32_t name, std::uint32_t version);
  void RefreshLayout();
  std::optional<POINT> SurfaceOrigin(wl_surface* surface) const;
  void Run();
  bool WaitForEvents();
  void PaintOutputs();
  void DestroyAll();

  wl_display* const display_;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  zwlr_layer_shell_v1* layerShell_ = nullptr;
  zxdg_output_manager_v1* xdgOutputs_ = nullptr;
  std::unique_ptr<PointerInput> pointer_;
  std::map<std::uint32_t, std::unique_ptr<OutputSurface>> outputs_;  // by global name
  std::shared_ptr<ScreenFrames> frames_;
  std::shared_ptr<Wakeup> wakeup_;
  Hooks hooks_;
  bool layoutDirty_ = false;  // an output changed since the layout was last made
  bool started_ = false;      // Start has made the surfaces (set before the thread runs)

  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> lost_{false};  // the compositor went away
  std::atomic<bool> hasPointer_{false};
  std::atomic<std::uint64_t> committed_{0};
  mutable std::mutex layoutLock_;  // guards layout_
  ScreenLayout layout_;
};

}  // namespace platform::wayland
