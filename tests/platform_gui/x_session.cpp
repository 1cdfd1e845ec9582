#include "tests/platform_gui/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"

namespace gui_test {
namespace {

pid_t g_server = 0;
pid_t g_tray = 0;
Display* g_display = nullptr;

// A program on the test's display (DISPLAY is the session's), tied to the test program so that
// it ends with it; 0 when it could not be started.
pid_t Spawn(const std::vector<std::string>& argv) {
  const pid_t child = testsupport::StartTiedChild(argv);
  return child > 0 ? child : 0;
}

bool OnPath(const char* program) { return !testsupport::ProgramOnPath(program).empty(); }

void End(pid_t& child) {
  if (child <= 0) return;
  kill(child, SIGTERM);
  for (int i = 0; i < 50 && waitpid(child, nullptr, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (waitpid(child, nullptr, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  child = 0;
}

Window TrayWindow() {
  Atom selection = XInternAtom(g_display, "_NET_SYSTEM_TRAY_S0", False);
  return XGetSelectionOwner(g_display, selection);
}

void CollectEmbedded(Window window, Atom info, std::vector<Window>& found) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(g_display, window, &root, &parent, &children, &count)) return;
  for (unsigned i = 0; i < count; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XWindowAttributes attributes{};
    if (XGetWindowProperty(g_display, children[i], info, 0, 2, False, AnyPropertyType, &type, &format, &items, &after,
                           &data) == Success && type != None && parent != root &&
        XGetWindowAttributes(g_display, children[i], &attributes) && attributes.map_state == IsViewable) {
      found.push_back(children[i]);  // a plug the tray took in and shows
    }
    if (data) XFree(data);
    CollectEmbedded(children[i], info, found);
  }
  if (children) XFree(children);
}

std::string ScreenshotFolder() {
  const std::string folder = std::string(VELLORA_TEST_BINARY_DIR) + "/screenshots";
  std::filesystem::create_directories(folder);
  return folder;
}

// Waits for a child for at most `limit`, then ends it; its exit status, -1 when it was ended.
int WaitForChild(pid_t child, std::chrono::milliseconds limit) {
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= end) {
      End(child);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A click as a hand makes it: the pointer comes onto the point from beside it, then presses.
// A press with no motion first, the pointer resting where it clicked in a window that has
// gone since (the Cancel of a sheet closed and opened again in the same place), is not
// taken by the button of the new window under it.
// The pointer first leaves for the far corner of the screen and then comes onto the point, so
// the widget there sees the pointer enter before the press, as with a hand: a pointer that
// rests on a button from an earlier window (the same sheet opened again in the same place)
// would press without entering it, and the toolkit takes that press as no click.
void ClickOn(Display* display, int x, int y, unsigned button) {
  const Screen* screen = DefaultScreenOfDisplay(display);
  const int awayX = x < WidthOfScreen(screen) / 2 ? WidthOfScreen(screen) - 1 : 0;
  const int awayY = y < HeightOfScreen(screen) / 2 ? HeightOfScreen(screen) - 1 : 0;
  XTestFakeMotionEvent(display, -1, awayX, awayY, CurrentTime);
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  XTestFakeMotionEvent(display, -1, x + 3, y + 2, CurrentTime);
  XTestFakeMotionEvent(display, -1, x, y, 10);
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  XTestFakeButtonEvent(display, button, True, CurrentTime);
  XTestFakeButtonEvent(display, button, False, 20);
  XFlush(display);
}

}  // namespace

bool StartXSession(std::string& whyNot) {
  for (const char* tool : {"Xvfb", "trayer"}) {
    if (!OnPath(tool)) {
      whyNot = std::string(tool) + " is not installed";
      return false;
    }
  }
  int number = 90 + static_cast<int>(getpid() % 100);
  while (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0) ++number;
  const std::string name = ":" + std::to_string(number);
  g_server = Spawn({"Xvfb", name, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
  for (int i = 0; i < 100 && !g_display; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    g_display = XOpenDisplay(name.c_str());
  }
  if (!g_display) {
    whyNot = "Xvfb did not start";
    End(g_server);
    return false;
  }
  setenv("DISPLAY", name.c_str(), 1);
  g_tray = Spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32",
                  "--transparent", "false", "--tint", "0x808080", "--SetDockType", "true"});
  for (int i = 0; i < 100 && TrayWindow() == None; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (TrayWindow() == None) {
    whyNot = "trayer did not take the tray";
    StopXSession();
    return false;
  }
  return true;
}

void StopXSession() {
  End(g_tray);
  if (g_display) XCloseDisplay(g_display);
  g_display = nullptr;
  End(g_server);
}

void ClickAt(int x, int y, int button) { ClickOn(g_display, x, y, static_cast<unsigned>(button)); }

void PressKey(const char* keysymName) {
  const KeyCode code = XKeysymToKeycode(g_display, XStringToKeysym(keysymName));
  XTestFakeKeyEvent(g_display, code, True, CurrentTime);
  XTestFakeKeyEvent(g_display, code, False, 20);
  XFlush(g_display);
}

int EmbeddedTrayIcons(int* x, int* y, int* width, int* height) {
  if (TrayWindow() == None) return 0;
  std::vector<Window> found;
  CollectEmbedded(DefaultRootWindow(g_display), XInternAtom(g_display, "_XEMBED_INFO", False), found);
  if (!found.empty() && x) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(g_display, found.front(), &attributes);
    Window child = 0;
    XTranslateCoordinates(g_display, found.front(), DefaultRootWindow(g_display), 0, 0, x, y, &child);
    *width = attributes.width;
    *height = attributes.height;
  }
  return static_cast<int>(found.size());
}

std::string Screenshot(const std::string& name) {
  if (!OnPath("import")) return "";
  const std::string file = ScreenshotFolder() + "/" + name + ".png";
  pid_t child = Spawn({"import", "-window", "root", "PNG24:" + file});
  if (child <= 0) return "";
  int status = 0;
  for (int i = 0; i < 200 && waitpid(child, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (waitpid(child, &status, WNOHANG) == 0) End(child);
  return file;
}

struct ScreenReader::Connection {
  Display* display = nullptr;
};

ScreenReader::ScreenReader() : connection_(std::make_unique<Connection>()) {
  const char* name = std::getenv("DISPLAY");
  if (name) connection_->display = XOpenDisplay(name);
}

ScreenReader::~ScreenReader() {
  if (connection_->display) XCloseDisplay(connection_->display);
}

bool ScreenReader::Read(const RECT& area, std::vector<std::uint32_t>& pixels) {
  pixels.clear();
  Display* display = connection_->display;
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (!display || width <= 0 || height <= 0) return false;
  const int screen = DefaultScreen(display);
  if (area.left < 0 || area.top < 0 || area.right > DisplayWidth(display, screen) ||
      area.bottom > DisplayHeight(display, screen)) {
    return false;
  }
  XImage* image = XGetImage(display, RootWindow(display, screen), area.left, area.top, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return false;
  const Visual* visual = DefaultVisual(display, screen);
  // Each channel scaled to 8 bits from wherever the visual keeps it.
  auto channel = [](unsigned long pixel, unsigned long mask) -> std::uint32_t {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long top = mask >> shift;
    return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / top);
  };
  pixels.reserve(static_cast<std::size_t>(width) * height);
  if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst && visual->red_mask == 0xFF0000 &&
      visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF) {
    // The usual 24-bit visual: the rows are the pixels already.
    for (int y = 0; y < height; ++y) {
      const char* row = image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line;
      for (int x = 0; x < width; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, row + 4 * x, 4);
        pixels.push_back(pixel & 0x00FFFFFF);
      }
    }
    XDestroyImage(image);
    return true;
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      pixels.push_back(channel(pixel, visual->red_mask) << 16 | channel(pixel, visual->green_mask) << 8 |
                       channel(pixel, visual->blue_mask));
    }
  }
  XDestroyImage(image);
  return true;
}

void ScreenReader::Click(int x, int y) {
  if (connection_->display) ClickOn(connection_->display, x, y, 1);
}

std::string SavePicture(const std::string& name, int width, int height, const std::vector<std::uint32_t>& pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height) return "";
  const std::string stem = ScreenshotFolder() + "/" + name;
  {
    std::ofstream out(stem + ".ppm", std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (std::uint32_t pixel : pixels) {
      const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
      out.write(rgb, 3);
    }
    if (!out) return "";
  }
  if (!OnPath("convert")) return stem + ".ppm";
  pid_t child = Spawn({"convert", stem + ".ppm", stem + ".png"});
  if (child <= 0 || WaitForChild(child, std::chrono::seconds(10)) != 0) return stem + ".ppm";
  std::filesystem::remove(stem + ".ppm");
  return stem + ".png";
}

int RunOnDisplay(const std::vector<std::string>& argv) {
  if (argv.empty() || !OnPath(argv.front().c_str())) return -1;
  pid_t child = Spawn(argv);
  if (child <= 0) return -1;
  return WaitForChild(child, std::chrono::seconds(10));
}

}  // namespace gui_test
