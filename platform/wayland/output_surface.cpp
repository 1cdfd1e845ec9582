/*
 * Follows one compositor output and paints its part of the screen on a background surface.
 * Description events gather in pending_ and take effect together in ApplyPending, which tells the
 * owner through placeChanged. EnsureSurface then makes the surface, OnConfigure gives its size,
 * and only after that may Paint commit. Damage is kept twice: uncommitted_ is what the compositor
 * has yet to be told, and each buffer's stale area is where its pixels lag behind the screen.
 * Configures, frame callbacks and buffer releases ask for the next paint through wantsPaint.
 */
#include "platform/wayland/output_surface.h"

#include <wayland-client.h>

#include "platform/ddraw/rect_math.h"
#include "platform/wayland/screen_frames.h"
#include "wayland_protocols/wlr-layer-shell-unstable-v1-client-protocol.h"
#include "wayland_protocols/xdg-output-unstable-v1-client-protocol.h"

namespace platform::wayland {
namespace {

constexpr const char* kNamespace = "wallpaper";
// Two may still be held by the compositor while the third is filled.
constexpr std::size_t kMostBuffers = 3;

}  // namespace

OutputSurface::OutputSurface(std::uint32_t globalName, wl_output* output, zxdg_output_manager_v1* xdgOutputs,
                             Hooks hooks)
    : globalName_(globalName), output_(output), hooks_(std::move(hooks)) {
  static const wl_output_listener outputListener = {
      .geometry = &OnGeometry,
      .mode = &OnMode,
      .done = &OnDone,
      .scale = &OnScale,
      .name = &OnName,
      .description = &OnDescription,
  };
  wl_output_add_listener(output_, &outputListener, this);
  AttachXdgOutput(xdgOutputs);
}

// Called from the constructor and again if the manager appears later; once an xdg-output exists,
// further calls do nothing, so one output has one.
void OutputSurface::AttachXdgOutput(zxdg_output_manager_v1* xdgOutputs) {
  if (!xdgOutputs || xdgOutput_) return;
  static const zxdg_output_v1_listener xdgListener = {
      .logical_position = &OnLogicalPosition,
      .logical_size = &OnLogicalSize,
      .done = &OnXdgDone,
      .name = &OnXdgName,
      .description = &OnXdgDescription,
  };
  xdgOutput_ = zxdg_output_manager_v1_get_xdg_output(xdgOutputs, output_);
  zxdg_output_v1_add_listener(xdgOutput_, &xdgListener, this);
}

OutputSurface::~OutputSurface() {
  RemoveSurface();
  if (xdgOutput_) zxdg_output_v1_destroy(xdgOutput_);
  if (wl_output_get_version(output_) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(output_);
  } else {
    wl_output_destroy(output_);
  }
}

// ---- The output's description ----------------------------------------------------------------

void OutputSurface::OnGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
                               std::int32_t, const char*, const char*, std::int32_t) {
  auto* self = static_cast<OutputSurface*>(data);
  if (self->xdgOutput_) return;  // xdg-output tells the logical place
  const int width = self->pending_.area.right - self->pending_.area.left;
  const int height = self->pending_.area.bottom - self->pending_.area.top;
  self->pending_.area = RECT{x, y, x + width, y + height};
}

void OutputSurface::OnMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
                           std::int32_t) {
  auto* self = static_cast<OutputSurface*>(data);
  // An output may list several modes; only the current one gives the size.
  if (self->xdgOutput_ || !(flags & WL_OUTPUT_MODE_CURRENT)) return;
  // Without xdg-output the logical size is the mode's, divided by the scale when "done" comes.
  self->pending_.area.right = self->pending_.area.left + width;
  self->pending_.area.bottom = self->pending_.area.top + height;
}

void OutputSurface::OnDone(void* data, wl_output*) {
  auto* self = static_cast<OutputSurface*>(data);
  if (!self->xdgOutput_ && self->pending_.scale > 1) {
    RECT& area = self->pending_.area;
    area.right = area.left + (area.right - area.left) / self->pending_.scale;
    area.bottom = area.top + (area.bottom - area.top) / self->pending_.scale;
  }
  self->ApplyPending();
}

void OutputSurface::OnScale(void* data, wl_output*, std::int32_t factor) {
  static_cast<OutputSurface*>(data)->pending_.scale = factor > 0 ? factor : 1;
}

void OutputSurface::OnName(void* data, wl_output*, const char* name) {
  static_cast<OutputSurface*>(data)->pending_.name = name ? name : "";
}

void OutputSurface::OnDescription(void*, wl_output*, const char*) {}

void OutputSurface::OnLogicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
  RECT& area = static_cast<OutputSurface*>(data)->pending_.area;
  // Position keeps the size and size keeps the corner, so the two events may come in either order.
  // A 1920 x 1080 area at (0, 0) moved to (1280, 0) becomes (1280, 0, 3200, 1080).
  area = RECT{x, y, x + (area.right - area.left), y + (area.bottom - area.top)};
}

void OutputSurface::OnLogicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
  RECT& area = static_cast<OutputSurface*>(data)->pending_.area;
  area.right = area.left + width;
  area.bottom = area.top + height;
}

// Older xdg-output versions end their own batch with this; newer ones use wl_output's "done".
void OutputSurface::OnXdgDone(void* data, zxdg_output_v1*) { static_cast<OutputSurface*>(data)->ApplyPending(); }

void OutputSurface::OnXdgName(void* data, zxdg_output_v1*, const char* name) {
  auto* self = static_cast<OutputSurface*>(data);
  // The name from wl_output wins in either order: this fills only an empty name, while OnName
  // overwrites.
  if (self->pending_.name.empty() && name) self->pending_.name = name;
}

void OutputSurface::OnXdgDescription(void*, zxdg_output_v1*, const char*) {}

void OutputSurface::ApplyPending() {
  // Until a size is known the batch is held back: place_ and known_ stay as they were, and
  // pending_ keeps its values for the next one.
  if (ddraw::IsEmptyRect(pending_.area)) return;
  const bool changed = !known_ || pending_.name != place_.name || !ddraw::operator==(pending_.area, place_.area) ||
                       pending_.scale != place_.scale;
  place_ = pending_;
  known_ = true;
  if (changed && hooks_.placeChanged) hooks_.placeChanged();
}

// ---- The background surface ------------------------------------------------------------------

void OutputSurface::EnsureSurface(wl_compositor* compositor, zwlr_layer_shell_v1* layerShell) {
  // May be called any number of times: it acts once the place is known and both globals are there,
  // and not again while the surface lives.
  if (surface_ || !known_ || !compositor || !layerShell) return;
  surface_ = wl_compositor_create_surface(compositor);
  layerSurface_ = zwlr_layer_shell_v1_get_layer_surface(layerShell, surface_, output_,
                                                        ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND, kNamespace);
  static const zwlr_layer_surface_v1_listener layerListener = {.configure = &OnConfigure, .closed = &OnClosed};
  zwlr_layer_surface_v1_add_listener(layerSurface_, &layerListener, this);
  // Anchored to all four edges, size 0 x 0 lets the compositor stretch the surface over the
  // output; zone -1 keeps it from being shrunk by panels that reserve space.
  zwlr_layer_surface_v1_set_anchor(layerSurface_,
                                   ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                       ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  zwlr_layer_surface_v1_set_exclusive_zone(layerSurface_, -1);
  zwlr_layer_surface_v1_set_size(layerSurface_, 0, 0);
  zwlr_layer_surface_v1_set_keyboard_interactivity(layerSurface_, 0);
  wl_surface_commit(surface_);  // no buffer until the compositor has said the size
}

void OutputSurface::RemoveSurface() {
  // A callback left alive would report for a surface that is gone, and frameCallback_ left set
  // would block the first Paint of the next surface.
  if (frameCallback_) wl_callback_destroy(frameCallback_);
  frameCallback_ = nullptr;
  buffers_.clear();
  // The layer surface is the surface's role and must be destroyed before it.
  if (layerSurface_) zwlr_layer_surface_v1_destroy(layerSurface_);
  if (surface_) wl_surface_destroy(surface_);
  layerSurface_ = nullptr;
  surface_ = nullptr;
  configured_ = false;
  width_ = height_ = 0;
}

void OutputSurface::OnConfigure(void* data, zwlr_layer_surface_v1* layerSurface, std::uint32_t serial,
                                std::uint32_t width, std::uint32_t height) {
  auto* self = static_cast<OutputSurface*>(data);
  zwlr_layer_surface_v1_ack_configure(layerSurface, serial);
  // Zero leaves that side to us: width 0 on an output 1920 wide gives 1920.
  const int newWidth = width ? static_cast<int>(width) : self->place_.area.right - self->place_.area.left;
  const int newHeight = height ? static_cast<int>(height) : self->place_.area.bottom - self->place_.area.top;
  if (!self->configured_ || newWidth != self->width_ || newHeight != self->height_) {
    self->buffers_.clear();  // the compositor keeps its own reference to a buffer it still shows
    self->width_ = newWidth;
    self->height_ = newHeight;
  }
  self->configured_ = true;
  // Damaged whole even at the same size, so that a commit follows the acknowledged configure.
  self->DamageWhole();
  if (self->hooks_.wantsPaint) self->hooks_.wantsPaint();
}

void OutputSurface::OnClosed(void* data, zwlr_layer_surface_v1*) {
  // The compositor no longer shows it (its output is going): made again if the output stays.
  auto* self = static_cast<OutputSurface*>(data);
  self->RemoveSurface();
  // In the link this marks the layout dirty, and its RefreshLayout calls EnsureSurface again.
  if (self->hooks_.placeChanged) self->hooks_.placeChanged();
}

void OutputSurface::OnFrameDone(void* data, wl_callback* callback, std::uint32_t) {
  auto* self = static_cast<OutputSurface*>(data);
  wl_callback_destroy(callback);
  // Opens Paint again, which commits nothing while a callback is pending.
  self->frameCallback_ = nullptr;
  if (self->hooks_.wantsPaint) self->hooks_.wantsPaint();
}

// ---- Frames ----------------------------------------------------------------------------------

void OutputSurface::SetScreenOrigin(POINT origin) {
  if (origin.x == screenOrigin_.x && origin.y == screenOrigin_.y) return;
  screenOrigin_ = origin;
  // Every pixel now comes from another place on the screen.
  DamageWhole();
}

void OutputSurface::DamageWhole() {
  if (width_ <= 0 || height_ <= 0) return;
  const RECT whole = ddraw::WholeRect(width_, height_);
  uncommitted_.Clear();
  uncommitted_.Add(whole);
  for (auto& buffer : buffers_) {
    buffer->Stale().Clear();
    buffer->Stale().Add(whole);
  }
}

void OutputSurface::Damage(const std::vector<RECT>& screenAreas) {
  // Changes before the first configure need no record, since OnConfigure damages the whole
  // surface.
  if (width_ <= 0 || height_ <= 0) return;
  const RECT mine{screenOrigin_.x, screenOrigin_.y, screenOrigin_.x + width_, screenOrigin_.y + height_};
  for (const RECT& area : screenAreas) {
    RECT local = ddraw::IntersectRects(area, mine);
    if (ddraw::IsEmptyRect(local)) continue;
    // With the output at (1280, 0) and 1024 x 768, a change (1200, 100, 1400, 200) is cut to
    // (1280, 100, 1400, 200) and becomes (0, 100, 120, 200).
    local = RECT{local.left - mine.left, local.top - mine.top, local.right - mine.left, local.bottom - mine.top};
    uncommitted_.Add(local);
    for (auto& buffer : buffers_) buffer->Stale().Add(local);
  }
}

ShmBuffer* OutputSurface::FreeBuffer(wl_shm* shm) {
  for (auto& buffer : buffers_) {
    if (!buffer->Held()) return buffer.get();
  }
  if (buffers_.size() >= kMostBuffers) return nullptr;  // wait for a release
  auto made = ShmBuffer::Create(shm, width_, height_, [this] {
    if (hooks_.wantsPaint) hooks_.wantsPaint();
  });
  if (!made) return nullptr;
  // A new buffer holds nothing of the screen yet, so its first use copies all of it.
  made->Stale().Add(ddraw::WholeRect(width_, height_));
  buffers_.push_back(std::move(made));
  return buffers_.back().get();
}

bool OutputSurface::Paint(wl_shm* shm, const ScreenFrames& frames) {
  // One commit per frame callback keeps to the compositor's pace. On each early return the damage
  // stays in place for a later try.
  if (!surface_ || !configured_ || frameCallback_ || uncommitted_.Empty()) return false;
  ShmBuffer* buffer = FreeBuffer(shm);
  if (!buffer) return false;
  // This may be more than uncommitted_: a buffer that sat out a frame also misses that frame's
  // changes. If one buffer showed change 1 and another now takes change 2, the second copies both.
  for (const RECT& local : buffer->Stale().Take()) {
    const RECT onScreen{local.left + screenOrigin_.x, local.top + screenOrigin_.y, local.right + screenOrigin_.x,
                        local.bottom + screenOrigin_.y};
    frames.CopyOut(onScreen, buffer->Pixels(), buffer->StridePixels(), screenOrigin_);
  }
  wl_surface_attach(surface_, buffer->Handle(), 0, 0);
  for (const RECT& local : uncommitted_.Take()) {
    wl_surface_damage_buffer(surface_, local.left, local.top, ddraw::RectWidth(local), ddraw::RectHeight(local));
  }
  static const wl_callback_listener frameListener = {.done = &OnFrameDone};
  // The callback belongs to the next commit, so it is asked for before it.
  frameCallback_ = wl_surface_frame(surface_);
  wl_callback_add_listener(frameCallback_, &frameListener, this);
  buffer->Lend();
  wl_surface_commit(surface_);
  ++committed_;
  return true;
}

}  // namespace platform::wayland
