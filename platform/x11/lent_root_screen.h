// Screen memory the root presenter lends to a surface: a shared-memory segment that the
// surface draws into and that a pixmap of the server uses, so the root shows the surface with
// no copy on our side. The mapping lives as long as either the surface or the presenter needs
// it; the presenter keeps the pixmap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/desktop/desktop_types.h"

namespace platform::x11 {

// A private System V segment, marked for removal at once (it goes when every process, the
// server included, has detached), mapped into this process.
class SharedSegment {
 public:
  // Null when the segment cannot be made or mapped.
  static std::shared_ptr<SharedSegment> Create(std::size_t bytes);
  SharedSegment(int id, std::uint8_t* bits, std::size_t bytes) : id_(id), bits_(bits), bytes_(bytes) {}
  ~SharedSegment();
  SharedSegment(const SharedSegment&) = delete;
  SharedSegment& operator=(const SharedSegment&) = delete;

  int id() const { return id_; }
  std::uint8_t* bits() const { return bits_; }
  std::size_t bytes() const { return bytes_; }

 private:
  int id_;
  std::uint8_t* bits_;
  std::size_t bytes_;
};

class LentRootScreen final : public desktop::LentScreen {
 public:
  // `returned` runs once, when the surface lets go (on the thread that releases it).
  LentRootScreen(std::shared_ptr<SharedSegment> segment, int width, int height, std::uint64_t serial,
                 std::function<void(std::uint64_t)> returned)
      : segment_(std::move(segment)), width_(width), height_(height), serial_(serial), returned_(std::move(returned)) {}
  ~LentRootScreen() override {
    if (returned_) returned_(serial_);
  }
  LentRootScreen(const LentRootScreen&) = delete;
  LentRootScreen& operator=(const LentRootScreen&) = delete;

  std::uint8_t* bits() const override { return segment_->bits(); }
  long pitch() const override { return static_cast<long>(width_) * 4; }
  int width() const override { return width_; }
  int height() const override { return height_; }
  std::uint64_t serial() const { return serial_; }

 private:
  std::shared_ptr<SharedSegment> segment_;
  int width_;
  int height_;
  std::uint64_t serial_;
  std::function<void(std::uint64_t)> returned_;
};

}  // namespace platform::x11
