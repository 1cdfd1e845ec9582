#include "platform/process/desktop_table.h"

#include "platform/virtual/virtual_desktop.h"
#include "platform/x11/x11_entry.h"

namespace platform::process {
namespace {

constexpr DesktopEntry kDesktops[] = {
    {kVirtualDesktopName, &virtual_desktop::OpenVirtualDesktop, nullptr, nullptr},
    {kX11DesktopName, &x11::OpenX11Desktop, &x11::X11DisplayAnswers, &x11::PostToX11Shows},
};

}  // namespace

std::span<const DesktopEntry> DesktopTable() { return kDesktops; }

const DesktopEntry* FindDesktop(const std::string& name) {
  for (const DesktopEntry& entry : kDesktops) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

}  // namespace platform::process
