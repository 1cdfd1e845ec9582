// A pointer device of the test's own on a compositor (zwlr_virtual_pointer_v1), moved and
// clicked as a user's mouse would be: the seat gets a pointer, and clients get its events.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;

namespace wayland_test {

class VirtualPointer {
 public:
  // Null when the compositor does not answer on `socket` or offers no virtual pointers.
  static std::unique_ptr<VirtualPointer> Connect(const std::string& socket);
  ~VirtualPointer();
  VirtualPointer(const VirtualPointer&) = delete;
  VirtualPointer& operator=(const VirtualPointer&) = delete;

  // To (x, y) of a space `width` x `height` laid over every output.
  void MoveTo(int x, int y, int width, int height);
  // One wheel notch: `steps` > 0 towards the user.
  void TurnWheel(int steps);
  void Click(std::uint32_t button);

 private:
  explicit VirtualPointer(wl_display* display) : display_(display) {}
  static void OnGlobal(void*, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version);
  static void OnGlobalRemove(void*, wl_registry*, std::uint32_t);
  void Send();

  wl_display* const display_;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  zwlr_virtual_pointer_manager_v1* manager_ = nullptr;
  zwlr_virtual_pointer_v1* pointer_ = nullptr;
  std::uint32_t time_ = 1;
};

}  // namespace wayland_test
