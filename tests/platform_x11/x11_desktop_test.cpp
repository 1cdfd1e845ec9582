// The X11 desktop as the process's desktop backend: another program's wallpaper as the system
// wallpaper and taking the desktop back, registered messages from other processes, input and
// activation for the shell, the colour the desktop keeps when the program leaves.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "platform/ddraw/ddraw.h"
#include "platform/user/message_box.h"
#include "platform/user/system_params.h"
#include "platform/user/user.h"
#include "platform/x11/message_window.h"
#include "tests/platform_x11/x11_desktop_environment.h"
#include "tests/platform_x11/x11_fixture.h"

namespace x11_test {
namespace {

using platform::desktop::DesktopInput;

// The buffer starts zeroed, so a call that writes nothing reads back as an empty string, the same
// as no wallpaper set.
std::string SystemWallpaper() {
  char path[260] = {};
  SystemParametersInfo(SPI_GETDESKWALLPAPER, sizeof path, path, 0);
  return path;
}

// These tests share the one desktop installed for the whole process, so whatever a test changes on
// it is still there for the next. The probe is a separate connection: pixels and properties are
// read back from the server, not from what the desktop believes it has drawn.
class InstalledDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!InstalledX11Desktop()) GTEST_SKIP() << "no X11 desktop (Xvfb is not available)";
    probe_ = platform::x11::XConnection::Open(InstalledX11Display());
    ASSERT_TRUE(probe_);
  }
  std::unique_ptr<platform::x11::XConnection> probe_;
};

TEST_F(InstalledDesktopTest, AnotherWallpaperIsTheSystemWallpaperUntilItIsCleared) {
  // A frame of ours on the root first.
  IDirectDraw* first = nullptr;
  ASSERT_EQ(DirectDrawCreate(nullptr, &first, nullptr), DD_OK);
  IDirectDraw7* directDraw = nullptr;
  ASSERT_EQ(first->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(&directDraw)), S_OK);
  // QueryInterface took a reference of its own, so the first interface can go while directDraw
  // stays usable.
  first->Release();
  directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL | DDSCL_MULTITHREADED);
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  IDirectDrawSurface7* primary = nullptr;
  ASSERT_EQ(directDraw->CreateSurface(&desc, &primary, nullptr), DD_OK);
  DDBLTFX fx;
  std::memset(&fx, 0, sizeof fx);
  fx.dwSize = sizeof fx;
  fx.dwFillColor = 0x00204060;
  ASSERT_EQ(primary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  // Polled, because the fill need not have reached the root when Blt returns. This also makes sure
  // our frame is up before the foreign wallpaper replaces it.
  ASSERT_TRUE(WaitFor([&] { return PixelOnScreen(*probe_, 100, 100) == 0x204060u; }, 2000));
  EXPECT_EQ(SystemWallpaper(), "");

  // Grey differs from both fills of this test, so a single pixel tells whose picture is on the
  // root.
  const Pixmap foreign = SetForeignWallpaper(InstalledX11Display(), 0x808080);
  ASSERT_TRUE(WaitFor([&] { return !SystemWallpaper().empty(); }, 3000))
      << InstalledX11Desktop()->StatusText() << std::hex << foreign << " published "
      << ReadPixmapProperty(*probe_, "_XROOTPMAP_ID") << " ours " << InstalledX11Desktop()->Root()->PublishedPixmap();
  // Our frames no longer reach the root while it is there.
  fx.dwFillColor = 0x00FF0000;
  ASSERT_EQ(primary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  // Without this wait the grey could be read before the red frame had its chance to appear, and
  // the check below would pass for nothing.
  platform::ddraw::WaitForPresentation();
  EXPECT_EQ(PixelOnScreen(*probe_, 100, 100), 0x808080u);

  // What the wallpaper watcher does to keep the show: the system wallpaper cleared.
  SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(""), 0);
  // Nothing is drawn between the clearing and this check: the red filled while the other wallpaper
  // stood has to appear by itself.
  EXPECT_TRUE(WaitFor([&] { return PixelOnScreen(*probe_, 100, 100) == 0xFF0000u; }, 3000));
  EXPECT_TRUE(WaitFor([&] { return SystemWallpaper().empty(); }, 3000)) << SystemWallpaper();
  primary->Release();
  directDraw->Release();
}

std::atomic<int> gMenuCommands{0};
UINT gMenuMessage = 0;

// Counts only the registered message with wParam 5, the value the test sends. Everything still
// goes on to DefWindowProc, which window creation relies on.
LRESULT MenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == gMenuMessage && wParam == 5) gMenuCommands.fetch_add(1);
  return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(InstalledDesktopTest, ARegisteredMessageFromAnotherProcessReachesTheWindows) {
  // Registered before the window exists, so the window procedure never compares against the
  // initial 0. The sender passes the same string, since the name is what the two sides share.
  gMenuMessage = RegisterWindowMessage("Quorrel_Menu");
  WNDCLASS windowClass{};
  windowClass.lpfnWndProc = MenuWindowProc;
  windowClass.lpszClassName = "X11MessageTarget";
  RegisterClass(&windowClass);
  HWND window = CreateWindowEx(0, "X11MessageTarget", "target", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(platform::x11::SendRegisteredMessage(InstalledX11Display(), "Quorrel_Menu", 5, 0), 1);
  // The window procedure runs only when this thread dispatches, so the condition pumps the queue
  // itself; merely waiting would never see the count rise.
  EXPECT_TRUE(WaitFor([&] {
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
    return gMenuCommands.load() == 1;
  }, 3000));
  DestroyWindow(window);
}

// For tests that open and close a desktop of their own, which must not disturb the one shared by
// the process.
class OwnDesktopTest : public XvfbTest {};

TEST_F(OwnDesktopTest, InputAndActivationReachTheListeners) {
  auto desktop = platform::x11::X11Desktop::Open(server_->display());
  ASSERT_TRUE(desktop);
  // Declared before the subscription and so destroyed after it: the callback's references outlive
  // the subscription object.
  std::mutex lock;
  std::vector<DesktopInput> heard;  // guarded by lock
  auto subscription = desktop->OnInput([&](const DesktopInput& input) {
    std::lock_guard guard(lock);
    heard.push_back(input);
  });
  auto heardKind = [&](DesktopInput::Kind kind) {
    std::lock_guard guard(lock);
    for (const DesktopInput& input : heard) {
      if (input.kind == kind) return true;
    }
    return false;
  };
  // The pointer moves first, so that the wheel step happens at 12,34. Screen -1 means the one the
  // pointer is on. X reports a wheel step up as a press and release of button 4, expected here as
  // one delta of 120.
  XTestFakeMotionEvent(probe_->display(), -1, 12, 34, CurrentTime);
  XTestFakeButtonEvent(probe_->display(), 4, True, CurrentTime);
  XTestFakeButtonEvent(probe_->display(), 4, False, CurrentTime);
  XSync(probe_->display(), False);
  // The list of kinds is built only if the wait fails. It can take the lock because heardKind has
  // released it by then.
  ASSERT_TRUE(WaitFor([&] { return heardKind(DesktopInput::Kind::Wheel); })) << desktop->StatusText() << [&] {
    std::lock_guard guard(lock);
    std::string kinds;
    for (const DesktopInput& input : heard) kinds += std::to_string(static_cast<int>(input.kind)) + " ";
    return kinds;
  }();
  {
    std::lock_guard guard(lock);
    // The loop cannot pass on an empty list, as the wait above has already required a wheel event.
    for (const DesktopInput& input : heard) {
      if (input.kind != DesktopInput::Kind::Wheel) continue;
      EXPECT_EQ(input.wheelDelta, 120);
      EXPECT_EQ(input.at.x, 12);
      EXPECT_EQ(input.at.y, 34);
    }
  }
  // Xlib takes format 32 property data as an array of long, even where long has 64 bits, hence the
  // cast. The window is never mapped; only its id is needed.
  const long other = static_cast<long>(XCreateSimpleWindow(probe_->display(), probe_->root(), 0, 0, 5, 5, 0, 0, 0));
  XChangeProperty(probe_->display(), probe_->root(), probe_->Intern("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&other), 1);
  XSync(probe_->display(), False);
  EXPECT_TRUE(WaitFor([&] { return heardKind(DesktopInput::Kind::Deactivated); }));
}

TEST_F(OwnDesktopTest, LeavingGivesTheRootTheDesktopColour) {
  auto desktop = platform::x11::X11Desktop::Open(server_->display());
  ASSERT_TRUE(desktop);
  platform::desktop::XrgbImage frame = Solid(320, 240, 0x00FF00);
  desktop->Presenter()->Present({RECT{0, 0, 320, 240}}, frame);
  ASSERT_EQ(PixelOnScreen(*probe_, 10, 10), 0x00FF00u);
  desktop->SetBackgroundColour(RGB(10, 20, 30));
  // No Close() comes first: letting go of the desktop must itself leave the colour. RGB keeps red
  // in the low byte, while the screen has it on top, so 10, 20, 30 is read back as 0x0A141E.
  desktop.reset();
  EXPECT_EQ(PixelOnScreen(*probe_, 10, 10), 0x0A141Eu);
  EXPECT_EQ(ReadPixmapProperty(*probe_, "_XROOTPMAP_ID"), static_cast<Pixmap>(None));
}

TEST_F(OwnDesktopTest, TheStatusSaysWhatHidesThePictures) {
  auto desktop = platform::x11::X11Desktop::Open(server_->display());
  ASSERT_TRUE(desktop);
  // Checked before the window exists, so that the later yes can only come from mapping it.
  EXPECT_NE(desktop->StatusText().find("covers the root: no"), std::string::npos) << desktop->StatusText();
  Display* d = probe_->display();
  const Window window = XCreateSimpleWindow(d, probe_->root(), 0, 0, 320, 240, 0, 0, 0);
  const long type = static_cast<long>(probe_->Intern("_NET_WM_WINDOW_TYPE_DESKTOP"));
  // The type is set before mapping, so it can already be read when the window appears.
  XChangeProperty(d, window, probe_->Intern("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
  XMapWindow(d, window);
  XSync(d, False);
  EXPECT_TRUE(WaitFor([&] { return desktop->StatusText().find("covers the root: yes") != std::string::npos; }))
      << desktop->StatusText();
}

}  // namespace
}  // namespace x11_test
