// GoogleTest before the X headers, whose macros (None, Bool) its templates would meet.
#include <gtest/gtest.h>

#include "tests/app_x11/show_on_x11.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "settings/settings.h"
#include "tests/support/child_process.h"
#include "tests/platform_x11/x11_fixture.h"

namespace x11show {
namespace {

// Programs are found one level above the test binaries, so "ctl/vellora-ctl" resolves to
// VELLORA_TEST_BINARY_DIR/../ctl/vellora-ctl.
std::string ProgramPath(const std::string& relative) { return std::string(VELLORA_TEST_BINARY_DIR) + "/../" + relative; }

// The program with the test's environment and `overrides`, its standard output and error into
// `outputFd` (the test's own when -1); tied to the test program, so it ends when the test does.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
            const std::vector<std::string>& overrides, int outputFd) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  testsupport::ChildOptions options;
  options.environment = overrides;
  options.output = outputFd >= 0 ? outputFd : testsupport::kInheritStream;
  return testsupport::StartTiedChild(argv, options);
}

// The child's exit status once it ended (bounded); -1 when it had to be killed.
int WaitForExit(pid_t pid, int limitMs) {
  int status = 0;
  // The condition polls and reaps in one call: waitpid gives 0 while the child runs and its pid
  // exactly once, when `status` is filled in. After that the pid must not be waited for or
  // signalled again.
  if (!WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, limitMs)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
  }
  // Death by a signal is told the shell's way, so SIGTERM (15) gives 143 and cannot pass for a
  // clean exit 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// The condition is tried before the clock is read, so it runs at least once even with a limit of
// 0. The limit is looked at only between tries: a slow condition can overrun it.
bool WaitUntil(const std::function<bool()>& condition, int limitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string Field(const std::string& text, const std::string& name) {
  const std::string key = name + ": ";
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    // The key must start the text, a line or a word; a match inside a longer word is passed over
    // and the search goes on one character later. From "desktop: x11\npicture: /p/a.bmp\n",
    // "picture" gives "/p/a.bmp". A missing field and an empty one both give "".
    if (at != 0 && text[at - 1] != '\n' && text[at - 1] != ' ') continue;
    const std::size_t end = text.find('\n', at);
    return text.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
  }
  return "";
}

// Must come before the other helpers, which rely on the server, `probe_` and `folder_` set here.
// The skip and assertion macros return from this method only, so a test has to look at IsSkipped()
// and HasFatalFailure() before it goes on.
void ShowOnX11::StartServer(const std::string& screen) {
  server_ = x11_test::XvfbServer::Start(screen);
  if (!server_) GTEST_SKIP() << "Xvfb is not available";
  probe_ = platform::x11::XConnection::Open(server_->display());
  ASSERT_TRUE(probe_) << "cannot connect to " << server_->display();
  static int count = 0;
  const char* home = ::getenv("VELLORA_TEST_HOME");
  const std::filesystem::path base(home ? home : "/tmp");
  // The process id keeps parallel test programs apart, the counter the tests within one program.
  folder_ = base / ("x11-show-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
  std::filesystem::create_directories(folder_);
  // The log lies beside the folder, not in it, because the folder itself is handed to the show as
  // its picture folder.
  log_ = folder_.string() + ".log";
}

std::string ShowOnX11::AddPicture(const std::string& name, int width, int height, const testsupport::ColourAt& colour) {
  const std::filesystem::path path = folder_ / name;
  testsupport::WriteBmp24(path, width, height, colour);
  return path.string();
}

std::string ShowOnX11::AddSolidPicture(const std::string& name, int width, int height, std::uint32_t rgb) {
  // `rgb` is 0xRRGGBB, as the captures are compared, while a COLORREF keeps red in its low byte:
  // 0xC00000 becomes 0x0000C0.
  const COLORREF colour = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  return AddPicture(name, width, height, [colour](int, int) { return colour; });
}

// All settings are written before the program is spawned, so it finds them when it starts. A
// failed assertion returns early and leaves `show_` without a new process.
void ShowOnX11::StartShow(const ShowSettings& settings, const std::vector<std::string>& environment) {
  using namespace settings_names;
  ASSERT_TRUE(CSettings::WriteSettingString(kFolder, folder_.c_str()));
  ASSERT_TRUE(CSettings::WriteSettingDword(kInterval, 5));
  ASSERT_TRUE(CSettings::WriteSettingDword(kIntervalUnit, 2));  // hours: nothing changes by itself
  ASSERT_TRUE(CSettings::WriteSettingDword(kPictureIndex, 0));
  ASSERT_TRUE(CSettings::WriteSettingDword(kOrder, 0));
  ASSERT_TRUE(CSettings::WriteSettingDword(kPosition, 1));
  ASSERT_TRUE(CSettings::WriteSettingDword(kFit, settings.fit));
  ASSERT_TRUE(CSettings::WriteSettingDword(kOptions, settings.options));
  // A negative answer means the question was never asked: both values are 0. Answer 0 stores asked
  // 1 and disable 0; answer 1 stores 1 and 1.
  ASSERT_TRUE(CSettings::WriteSettingDword(kAsked, settings.rememberedAnswer >= 0 ? 1 : 0));
  ASSERT_TRUE(CSettings::WriteSettingDword(kDisableMe, settings.rememberedAnswer == 1 ? 1 : 0));
  if (!settings.transitions.empty()) {
    bool ticked[kTransitionListWords] = {};
    // Transition types count from 1 and the list from 0, so type 1 ticks entry 0. Types must lie
    // in 1 to kTransitionListWords.
    for (std::uint32_t type : settings.transitions) ticked[type - 1] = true;
    CSettings record;
    ASSERT_TRUE(record.SaveTransitionList(ticked));
  }
  // Truncated at each start: after a restart within one test the log holds the later show's output
  // only.
  const int output = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(output, 0);
  std::vector<std::string> overrides{"DISPLAY=" + server_->display(), "VELLORA_DESKTOP=x11"};
  overrides.insert(overrides.end(), environment.begin(), environment.end());
  show_ = Spawn(ProgramPath("vellora"), {}, overrides, output);
  ::close(output);
  ASSERT_GT(show_, 0) << "vellora did not start";
}

CtlOutcome ShowOnX11::Ctl(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
  return RunToEnd("ctl/vellora-ctl", arguments, environment);
}

CtlOutcome ShowOnX11::RunToEnd(const std::string& program, const std::vector<std::string>& arguments,
                               const std::vector<std::string>& environment) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return {};
  // The caller's entries are appended after this default, so a test that passes its own "DISPLAY="
  // has it later in the list.
  std::vector<std::string> overrides{"DISPLAY=" + (server_ ? server_->display() : std::string())};
  overrides.insert(overrides.end(), environment.begin(), environment.end());
  // The parent's copy of the write end is closed straight after the spawn; while it stayed open,
  // the read loop would never meet the end of the output.
  const pid_t pid = Spawn(ProgramPath(program), arguments, overrides, ends[1]);
  ::close(ends[1]);
  CtlOutcome outcome;
  char buffer[512];
  // The output is drained before the exit is waited for, since a child that writes more than the
  // pipe holds would block and never end.
  for (ssize_t n; pid > 0 && (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) outcome.out.append(buffer, n);
  ::close(ends[0]);
  if (pid > 0) outcome.status = WaitForExit(pid, 10000);
  return outcome;
}

// Runs vellora-ctl anew at each call; "" stands for a failed status command as well as for a
// missing field.
std::string ShowOnX11::PictureOnShow() {
  const CtlOutcome status = Ctl({"status"});
  return status.status == 0 ? Field(status.out, "picture") : "";
}

// At rest means two things together: no pixel of the screen changed for `stillMs`, and the show
// names a picture from this test's folder. The result is that picture's path, or "" when the limit
// passed first.
std::string ShowOnX11::WaitForPictureAtRest(int limitMs, int stillMs) {
  std::string picture;
  platform::ddraw::XrgbImage last = Capture();
  auto stillSince = std::chrono::steady_clock::now();
  const bool settled = WaitUntil(
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        platform::ddraw::XrgbImage now = Capture();
        // Any changed pixel restarts the quiet time: with `stillMs` 500, a change seen at 2.0 s
        // puts the earliest answer at 2.5 s.
        if (now.pixels != last.pixels) {
          last = std::move(now);
          stillSince = std::chrono::steady_clock::now();
          return false;
        }
        if (std::chrono::steady_clock::now() - stillSince < std::chrono::milliseconds(stillMs)) return false;
        // Every test picture covers the middle of the screen, none in black: black there is the
        // screen before a picture (or a pause in its coming).
        const std::size_t middle = static_cast<std::size_t>(last.height / 2) * last.width + last.width / 2;
        if (last.pixels.empty() || last.pixels[middle] == 0) return false;
        // The show is asked only once the screen is still, which spares a process start for every
        // capture.
        picture = PictureOnShow();
        return picture.rfind(folder_.string(), 0) == 0;
      },
      limitMs);
  // On a timeout `picture` may still hold an answer that was turned down, so it is not returned.
  return settled ? picture : "";
}

// SIGKILL gives the show no chance to tidy up in the X server, which is the state the tests of
// leftovers need. Clearing `show_` keeps TearDown from ending it a second time.
void ShowOnX11::KillShow() {
  if (show_ <= 0) return;
  ::kill(show_, SIGKILL);
  WaitForExit(show_, 20000);
  show_ = -1;
}

// Gives 0 when no show runs, the show's own exit status when it quits, 143 when SIGTERM itself
// ended it, and -1 when it had to be killed after 20 seconds.
int ShowOnX11::EndShow() {
  if (show_ <= 0) return 0;
  ::kill(show_, SIGTERM);
  const int status = WaitForExit(show_, 20000);
  show_ = -1;
  return status;
}

std::string ShowOnX11::ShowLog() const {
  std::ifstream in(log_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The show ends while its server still runs, and the log is printed before it is deleted. The
// connections and the tray go before the server they depend on.
void ShowOnX11::TearDown() {
  if (show_ > 0) {
    EXPECT_EQ(EndShow(), 0) << "SIGTERM ends the show as Quit does";
  }
  if (HasFailure()) std::cerr << "--- vellora's output ---\n" << ShowLog() << "---\n";
  mapWatch_.reset();
  tray_.reset();
  probe_.reset();
  server_.reset();
  std::error_code ignored;
  // Empty when the server never started; there is nothing to remove then.
  if (!folder_.empty()) {
    std::filesystem::remove_all(folder_, ignored);
    std::filesystem::remove(log_, ignored);
  }
}

platform::ddraw::XrgbImage ShowOnX11::Capture() { return x11_test::CaptureRoot(*probe_); }

std::uint32_t ShowOnX11::Pixel(int x, int y) { return x11_test::PixelOnScreen(*probe_, x, y); }

void ShowOnX11::MovePointer(int x, int y) {
  // Screen -1 means the one the pointer is on. XSync returns once the server has processed the
  // request, so the pointer has moved by then.
  XTestFakeMotionEvent(probe_->display(), -1, x, y, CurrentTime);
  XSync(probe_->display(), False);
}

// X reports a wheel notch as a press and release of a button: 4 is away from the user, 5 towards
// the user.
void ShowOnX11::TurnWheel(unsigned button) {
  XTestFakeButtonEvent(probe_->display(), button, True, CurrentTime);
  XTestFakeButtonEvent(probe_->display(), button, False, CurrentTime);
  XSync(probe_->display(), False);
}

void ShowOnX11::PressKey(KeySym key) {
  // The server takes key codes, not symbols. No modifier is pressed along with it, so the symbol
  // should be one its key gives unshifted.
  const KeyCode code = XKeysymToKeycode(probe_->display(), key);
  XTestFakeKeyEvent(probe_->display(), code, True, CurrentTime);
  XTestFakeKeyEvent(probe_->display(), code, False, CurrentTime);
  XSync(probe_->display(), False);
}

Window ShowOnX11::OpenForeignWindow(int x, int y, unsigned width, unsigned height, unsigned long pixel) {
  Display* display = probe_->display();
  // The window belongs to the probe's connection, so the server destroys it when TearDown closes
  // that. `pixel` is the background, which the server paints without any drawing here.
  const Window window = XCreateSimpleWindow(display, probe_->root(), x, y, width, height, 0, 0, pixel);
  XMapWindow(display, window);
  XSync(display, False);
  return window;
}

}  // namespace x11show

namespace x11show {
namespace {

std::vector<Window> ChildrenOf(Display* display, Window window) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<Window> found;
  // The list is Xlib's memory: it is copied out and then freed. A failed query gives an empty
  // list.
  if (XQueryTree(display, window, &root, &parent, &children, &count)) found.assign(children, children + count);
  if (children) XFree(children);
  return found;
}

// A window with _XEMBED_INFO below `window` that is viewable: an icon the tray shows.
bool HoldsShownPlug(Display* display, Window window, Atom embedInfo) {
  for (Window child : ChildrenOf(display, window)) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // The call succeeds for a missing property too and then reports type None, so both are
    // checked.
    const bool plug = XGetWindowProperty(display, child, embedInfo, 0, 2, False, AnyPropertyType, &type, &format,
                                         &items, &after, &data) == Success && type != None;
    if (data) XFree(data);
    XWindowAttributes attributes{};
    // IsViewable also requires every ancestor to be mapped, so an icon inside a hidden tray does
    // not count.
    if (plug && XGetWindowAttributes(display, child, &attributes) && attributes.map_state == IsViewable) return true;
    if (HoldsShownPlug(display, child, embedInfo)) return true;
  }
  return false;
}

// Gives text such as 0x400001 320x240+0+0 "title"; size and name are left out where the server
// does not tell them.
std::string Describe(Display* display, Window window) {
  char text[64];
  std::snprintf(text, sizeof text, "0x%lx", window);
  std::string description = text;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes)) {
    std::snprintf(text, sizeof text, " %dx%d%+d%+d", attributes.width, attributes.height, attributes.x, attributes.y);
    description += text;
  }
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    description += std::string(" \"") + name + "\"";
    XFree(name);
  }
  return description;
}

}  // namespace

void ShowOnX11::StartTray() {
  if (!x11_test::ProgramInstalled("trayer")) GTEST_SKIP() << "trayer is not installed";
  tray_ = x11_test::BackgroundProgram::Start(
      server_->display(), {"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32",
                           "--transparent", "false", "--tint", "0x808080", "--SetDockType", "true"});
  ASSERT_TRUE(tray_);
  const Atom selection = probe_->Intern("_NET_SYSTEM_TRAY_S0");
  // The selection gets an owner only when the tray is ready, so a show started after this finds it
  // there.
  ASSERT_TRUE(WaitUntil([&] { return XGetSelectionOwner(probe_->display(), selection) != None; }, 10000))
      << "trayer did not take the tray";
}

bool ShowOnX11::TrayIconShown() {
  Display* display = probe_->display();
  const Window tray = XGetSelectionOwner(display, probe_->Intern("_NET_SYSTEM_TRAY_S0"));
  // The selection's owner only proves that a tray exists; the search covers the whole window tree
  // from the root.
  return tray != None && HoldsShownPlug(display, probe_->root(), probe_->Intern("_XEMBED_INFO"));
}

void ShowOnX11::WatchNewTopLevels() {
  mapWatch_ = platform::x11::XConnection::Open(server_->display());
  ASSERT_TRUE(mapWatch_);
  Display* display = mapWatch_->display();
  // Events are selected before the existing windows are listed. The other way round, a window
  // created and mapped in between would be in neither the list nor the events.
  XSelectInput(display, mapWatch_->root(), SubstructureNotifyMask);
  XSync(display, False);
  knownTopLevels_ = ChildrenOf(display, mapWatch_->root());
  newTopLevels_.clear();
}

std::vector<std::string> ShowOnX11::NewTopLevelsMapped() {
  // Without WatchNewTopLevels there is no connection to read from, and the list is returned as it
  // stands.
  if (!mapWatch_) return newTopLevels_;
  Display* display = mapWatch_->display();
  // The round trip brings in every event the server has sent so far, so the loop sees all windows
  // mapped before this call.
  XSync(display, False);
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != MapNotify || event.xmap.event != mapWatch_->root()) continue;
    const Window window = event.xmap.window;
    if (std::find(knownTopLevels_.begin(), knownTopLevels_.end(), window) != knownTopLevels_.end()) continue;
    // The list grows over successive calls until the watch is started again. The description is
    // taken now, so it shows the window as it is at reading, not at mapping.
    newTopLevels_.push_back(Describe(display, window));
  }
  return newTopLevels_;
}

}  // namespace x11show
