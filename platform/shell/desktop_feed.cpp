/*
 * Turns what the desktop backend reports into window messages for the shell's windows. The
 * constructor registers two listeners, and from then on the backend drives everything: Deliver
 * picks a message and its target window by input kind, and WorkAreaChanged reports the new size.
 * Both only read the two window handles, so the windows must exist before a feed is built.
 */
#include "platform/shell/desktop_feed.h"

#include <cstdint>

#include "platform/user/user_constants.h"

namespace platform::shell {
namespace {

// Screen coordinates as a mouse message carries them: two signed 16-bit halves.
LPARAM PointParameter(POINT at) {
  // Negative coordinates survive the packing: x = -5 becomes 0xFFFB in the low word, which a
  // receiver reads back as a signed 16-bit value.
  return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(static_cast<std::int16_t>(at.x)),
                                      static_cast<WORD>(static_cast<std::int16_t>(at.y))));
}

}  // namespace

DesktopFeed::DesktopFeed(desktop::DesktopBackend& backend, HWND progman, HWND iconView)
    : progman_(progman), iconView_(iconView) {
  // The listeners capture `this`, so a feed must stay at one address; the handles are already set
  // when the first input can arrive.
  input_ = backend.OnInput([this](const desktop::DesktopInput& input) { Deliver(input); });
  workArea_ = backend.OnWorkAreaChange([this](const RECT& area) { WorkAreaChanged(area); });
}

void DesktopFeed::Deliver(const desktop::DesktopInput& input) const {
  using Kind = desktop::DesktopInput::Kind;
  switch (input.kind) {
    case Kind::PointerMove:
      PostMessage(iconView_, WM_MOUSEMOVE, 0, PointParameter(input.at));
      break;
    // A delta of -120 becomes 0xFF88 and then 0xFF880000; the step through WORD keeps the sign
    // from spreading above bit 31.
    case Kind::Wheel: {
      // The notch count in the high word of wParam, signed.
      const WPARAM wParam = static_cast<WPARAM>(static_cast<WORD>(static_cast<std::int16_t>(input.wheelDelta))) << 16;
      PostMessage(iconView_, WM_MOUSEWHEEL, wParam, PointParameter(input.at));
      break;
    }
    case Kind::KeyDown:
      PostMessage(iconView_, WM_KEYDOWN, input.key, 1);
      break;
    case Kind::Activated:
    case Kind::Deactivated:
      SendNotifyMessage(progman_, WM_ACTIVATE, input.kind == Kind::Activated ? WA_ACTIVE : WA_INACTIVE, 0);
      break;
    default:
      break;  // buttons and key releases are nothing to the desktop
  }
}

void DesktopFeed::WorkAreaChanged(const RECT& area) const {
  // WM_SIZE carries a size, not a position: an area from (0, 30) to (1920, 1080) is sent as 1920
  // by 1050.
  const LPARAM size = static_cast<LPARAM>(MAKELONG(static_cast<WORD>(area.right - area.left),
                                                   static_cast<WORD>(area.bottom - area.top)));
  SendNotifyMessage(progman_, WM_SIZE, SIZE_RESTORED, size);
}

}  // namespace platform::shell
