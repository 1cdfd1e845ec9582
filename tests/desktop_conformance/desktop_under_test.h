// A desktop backend under test, with what a test needs to look at it and move it as its user and
// its other programs would: read the screen, change the display mode, move a panel, turn the
// wheel. One realisation per backend (virtual, X11 on a private Xvfb, Wayland on a private
// headless sway).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/desktop/desktop_backend.h"

namespace conformance {

class DesktopUnderTest {
 public:
  virtual ~DesktopUnderTest() = default;
  // Null when the desktop cannot run here (no Xvfb): the test is skipped.
  virtual platform::desktop::DesktopBackend* Backend() = 0;
  virtual std::shared_ptr<platform::desktop::DesktopBackend> SharedBackend() = 0;
  // 0x00RRGGBB as the screen shows it.
  virtual std::uint32_t PixelOnScreen(int x, int y) = 0;
  // The user changes the display mode to `width` x `height` (false: this desktop cannot).
  virtual bool ChangeModeAsTheUser(int width, int height) = 0;
  // A panel takes part of the screen: the work area becomes `area`.
  virtual void SetWorkAreaAsAPanel(const RECT& area) = 0;
  // One wheel notch towards the user with the pointer over the bare desktop at `at`.
  virtual void TurnWheelTowardsTheUser(POINT at) = 0;
  // The backend goes as the program ends (the platform process let it go first).
  virtual void EndBackend() = 0;
  // Whether the desktop tells the program what panels take (a Wayland client is never told).
  virtual bool LearnsTheWorkArea() const { return true; }
  // Whether the desktop keeps showing the program's colour after the program has gone (on
  // Wayland a client's surfaces go with it, and the compositor's own background comes back).
  virtual bool KeepsTheColourAfterTheProgram() const { return true; }
};

// Makes a desktop of one kind for one test; the screen is 320 x 240.
struct DesktopKind {
  const char* name;
  std::unique_ptr<DesktopUnderTest> (*make)();
};

std::unique_ptr<DesktopUnderTest> MakeVirtualDesktop();
std::unique_ptr<DesktopUnderTest> MakeX11Desktop();
std::unique_ptr<DesktopUnderTest> MakeWaylandDesktop();

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 240;

}  // namespace conformance
