// One output of the compositor and our background surface on it: the output's name, logical
// place and scale (wl_output, xdg-output), a layer surface on the background layer ("wallpaper",
// anchored to all four edges, exclusive zone -1), its frame buffers (two, a third while both are
// held) and its frame callback. A frame is committed only when the compositor asked for one
// (the previous frame's callback came) and something changed; it copies into the buffer only
// what that buffer lacks, and damages only what changed since the last commit. Everything here
// runs on the desktop's event thread (and at start-up before that thread runs).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ddraw/dirty_region.h"
#include "platform/desktop/desktop_types.h"
#include "platform/wayland/shm_buffer.h"

struct wl_callback;
struct wl_compositor;
struct wl_output;
struct wl_shm;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace platform::wayland {

class ScreenFrames;

struct OutputPlace {
  std::string name;
  RECT area{};  // logical, in the compositor's global space
  int scale = 1;
};

class OutputSurface {
 public:
  struct Hooks {
    std::function<void()> placeChanged;  // the output's name, place or scale changed (after "done")
    std::function<void()> wantsPaint;    // a frame may be committed now
  };
  OutputSurface(std::uint32_t globalName, wl_output* output, zxdg_output_manager_v1* xdgOutputs, Hooks hooks);
  ~OutputSurface();
  OutputSurface(const OutputSurface&) = delete;
  OutputSurface& operator=(const OutputSurface&) = delete;

  std::uint32_t GlobalName() const { return globalName_; }
  bool Known() const { return known_; }
  const OutputPlace& Place() const { return place_; }
  wl_surface* Surface() const { return surface_; }

  // Asks for the output's logical place (for a manager announced after the output).
  void AttachXdgOutput(zxdg_output_manager_v1* xdgOutputs);
  // Makes the background surface (once the output is known); again after the compositor closed it.
  void EnsureSurface(wl_compositor* compositor, zwlr_layer_shell_v1* layerShell);
  // Takes our surface off the output.
  void RemoveSurface();
  // Where the output's top-left corner is on the screen; a move redraws all of it.
  void SetScreenOrigin(POINT origin);
  // Screen rectangles that changed; the part on this output is drawn at its next frame.
  void Damage(const std::vector<RECT>& screenAreas);
  // Commits a frame when one is due and wanted; true when it did.
  bool Paint(wl_shm* shm, const ScreenFrames& frames);
  std::uint64_t FramesCommitted() const { return committed_; }

 private:
  static void OnGeometry(void*, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
                         const char*, const char*, std::int32_t);
  static void OnMode(void*, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t);
  static void OnDone(void*, wl_output*);
  static void OnScale(void*, wl_output*, std::int32_t factor);
  static void OnName(void*, wl_output*, const char* name);
  static void OnDescription(void*, wl_output*, const char*);
  static void OnLogicalPosition(void*, zxdg_output_v1*, std::int32_t x, std::int32_t y);
  static void OnLogicalSize(void*, zxdg_output_v1*, std::int32_t width, std::int32_t height);
  static void OnXdgDone(void*, zxdg_output_v1*);
  static void OnXdgName(void*, zxdg_output_v1*, const char* name);
  static void OnXdgDescription(void*, zxdg_output_v1*, const char*);
  static void OnConfigure(void*, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t width,
                          std::uint32_t height);
  static void OnClosed(void*, zwlr_layer_surface_v1*);
  static void OnFrameDone(void*, wl_callback*, std::uint32_t);

  void ApplyPending();
  void DamageWhole();
  ShmBuffer* FreeBuffer(wl_shm* shm);

  const std::uint32_t globalName_;
  wl_output* const output_;
  zxdg_output_v1* xdgOutput_ = nullptr;
  const Hooks hooks_;

  OutputPlace place_;
  OutputPlace pending_;     // what the output's events said since their last "done"
  bool known_ = false;
  POINT screenOrigin_{0, 0};

  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layerSurface_ = nullptr;
  bool configured_ = false;
  int width_ = 0;           // the configured size of the surface
  int height_ = 0;
  wl_callback* frameCallback_ = nullptr;  // a frame is on its way
  std::vector<std::unique_ptr<ShmBuffer>> buffers_;
  ddraw::DirtyRegion uncommitted_;  // changed since the last commit (surface coordinates)
  std::uint64_t committed_ = 0;
};

}  // namespace platform::wayland
