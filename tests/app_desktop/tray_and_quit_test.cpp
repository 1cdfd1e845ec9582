// The tray icon and its menu, Options, Help and Quit in its passes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

#include "app/options_sheet_port.h"
#include "platform/user/dialog.h"
#include "tests/app_desktop/main_window_fixture.h"

namespace {

using namespace desk_test;
using Log = std::vector<std::string>;

// Exercises the tray icon, its menu and the Options, Help and Quit commands on the fixture's
// window. Input comes as tray clicks, posted messages and direct calls; results are read from the
// shell's records, the closed flag, the count of close requests and the port's log. For Quit the
// log is compared as an ordered list, because the order of stopping and waking is part of what is
// checked. g_sheetsRun counts the sheets that were run and starts from zero in each test.
std::atomic<int> g_sheetsRun{0};

// A sheet whose Run counts itself and then stays in DoModal until the dialog ends, so tests can
// act while a sheet is open.
class CountingSheet : public platform::user::Dialog, public COptionsSheetRun {
 public:
  explicit CountingSheet(HWND owner) : Dialog(0, owner) {}
  INT_PTR Run() override {
    ++g_sheetsRun;
    return DoModal();
  }
  void Close() override {
    // Posted, so that the dialog's own modal loop handles the close; without a window handle there
    // is nothing to close.
    if (Handle()) ::PostMessage(Handle(), WM_CLOSE, 0, 0);
  }
};

class Tray : public DesktopWindowTest {
 protected:
  void SetUp() override {
    DesktopWindowTest::SetUp();
    g_sheetsRun = 0;
    ASSERT_TRUE(window->tray->Add());
  }
  void TearDown() override {
    // The factory is not tied to the window, so a test's factory would otherwise stay set for
    // later tests.
    SetOptionsSheetFactory({});
    DesktopWindowTest::TearDown();
  }
};

TEST_F(Tray, TheIconRecord) {
  auto icons = platform::shell::TrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  const NOTIFYICONDATA& icon = icons[0];
  EXPECT_EQ(icon.cbSize, 88u);
  EXPECT_EQ(icon.hWnd, window->handle);
  EXPECT_EQ(icon.uID, 100u);
  EXPECT_EQ(icon.uFlags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
  EXPECT_EQ(icon.uCallbackMessage, 1225u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(icon.hIcon), 128u);
  EXPECT_STREQ(icon.szTip, "Vellora");
  EXPECT_TRUE(window->tray->Delete());
  EXPECT_TRUE(platform::shell::TrayIcons().empty());
}

TEST_F(Tray, RightClickShowsMenu148AndItsChoiceArrivesAsACommand) {
  // The choice is set before the click because nobody is there to pick an item: the menu answers
  // with it, and Quit then arrives as WM_COMMAND and ends in `closed`.
  platform::shell::PresetMenuChoice(kMenuQuit);
  TimeScale fast(0.02);
  ASSERT_TRUE(platform::shell::ClickTrayIcon(window->handle, 100, WM_RBUTTONUP, POINT{1000, 760}));
  ASSERT_TRUE(PumpUntil([&] { return window->closed; }));
  auto menus = platform::shell::ShownMenus();
  ASSERT_EQ(menus.size(), 1u);
  const auto& items = menus[0];
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].id, 32771u);
  EXPECT_EQ(items[0].text, "&Options");
  EXPECT_TRUE(items[0].isDefault);
  EXPECT_EQ(items[1].id, 0u);
  EXPECT_EQ(items[2].id, 32772u);
  EXPECT_EQ(items[2].text, "&Help");
  EXPECT_EQ(items[3].id, 0u);
  EXPECT_EQ(items[4].id, 32774u);
  EXPECT_EQ(items[4].text, "&Quit");
  EXPECT_FALSE(items[2].isDefault);
}

TEST_F(Tray, OtherIconsAndMouseMessagesDoNothing) {
  // The callback is what opens Options, so FAIL catches a wrong double click and the empty menu
  // list catches a wrong right click. The first call has another icon's id, 101; the other two
  // have the right id but messages that must be ignored.
  window->tray->OnNotify(101, WM_RBUTTONUP, [] { FAIL(); });
  window->tray->OnNotify(100, WM_RBUTTONDOWN, [] { FAIL(); });
  window->tray->OnNotify(100, WM_LBUTTONDOWN, [] { FAIL(); });
  EXPECT_TRUE(platform::shell::ShownMenus().empty());
}

TEST_F(Tray, OneSheetAtATimeAndADoubleClickOpensIt) {
  SetOptionsSheetFactory([](HWND owner) { return std::make_unique<CountingSheet>(owner); });
  // While the sheet runs, a second double click and command 2 arrive; then it closes.
  platform::shell::ClickTrayIcon(window->handle, 100, WM_LBUTTONDBLCLK);
  PostMessage(window->handle, g_msgQuorrelMenu, kOpenOptions, 0);
  PostMessage(window->handle, kTrayCallbackMessage, 100, WM_LBUTTONDBLCLK);
  // The closer needs its own thread, since the sheet's modal loop holds this one inside PumpUntil.
  // It waits up to 400 * 5 ms, two seconds, for the dialog, then 50 ms more so that the posted
  // requests meet an open sheet.
  std::thread closer([] {
    for (int i = 0; i < 400 && !FindWindow(WC_DIALOG, nullptr); ++i) Sleep(5);
    Sleep(50);
    PostMessage(FindWindow(WC_DIALOG, nullptr), WM_CLOSE, 0, 0);
  });
  // OptionsOpen is also false before the first click is handled, so the count must show that a
  // sheet has run.
  ASSERT_TRUE(PumpUntil([&] { return g_sheetsRun >= 1 && !window->commands->OptionsOpen(); }));
  closer.join();
  EXPECT_EQ(g_sheetsRun, 1);
  EXPECT_FALSE(window->closed);
}

TEST_F(Tray, QuitWhileTheSheetIsOpenClosesTheSheetFirst) {
  TimeScale fast(0.02);
  // Quit reaches the main window while the sheet's modal run lasts.
  PostMessage(window->handle, WM_COMMAND, kMenuQuit, 0);
  window->commands->OnOptions();
  EXPECT_FALSE(window->commands->OptionsOpen());
  EXPECT_TRUE(window->closed);
  // None of the "set" steps from QuitByState appears; the list ends in "quitting", as it does for
  // a Quit while stopped.
  EXPECT_EQ(port.log, (Log{"stop", "closeDesktopMutex", "quitting"})) << "no worker woken twice";
  EXPECT_EQ(window->commands->CloseRequests(), 2);
}

TEST_F(Tray, QuitByState) {
  struct Case {
    ShowState state;
    Log woken;
    LONG closeRequests;  // after the close request of the last step
  };
  const Log tail = {"set intervalCancel", "set idle"};
  // Only the part that depends on the state stands here. Each full list is "stop" and
  // "closeDesktopMutex", then these steps, then the shared tail.
  const Case cases[] = {
      {ShowState::Changing, {"abort", "set change", "set move", "panOnce off", "set pan"}, 2},
      {ShowState::AutoMoving, {"moveStop", "set move", "set change", "set pan"}, 1},
      {ShowState::Idle, {"panOnce off", "set change", "set move", "set pan"}, 2},
      {ShowState::Panning, {"panOnce off", "set change", "set move", "set pan"}, 2},
  };
  TimeScale fast(0.02);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    RecordingPort statePort;
    statePort.state = c.state;
    bool closedBySend = false;
    // Each case gets new commands on its own port, because the port keeps the stop flag and a
    // second Quit on it would take the stopped path. Storing them in the window lets posted
    // messages reach them as well.
    window->commands = std::make_unique<CTrayCommands>(statePort, window->handle);
    CTrayCommands& commands = *window->commands;
    window->closed = false;
    commands.OnQuit();
    // Read before any pumping, so it is true only if the window was closed within OnQuit itself.
    closedBySend = window->closed;
    Log expected = {"stop", "closeDesktopMutex"};
    expected.insert(expected.end(), c.woken.begin(), c.woken.end());
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(statePort.log, expected);
    EXPECT_EQ(commands.CloseRequests(), c.closeRequests);
    // The close request closes the window at once except while moving by itself, where the
    // posted WM_CLOSE does.
    EXPECT_EQ(closedBySend, c.closeRequests > 1);
    EXPECT_TRUE(PumpUntil([&] { return window->closed; }));
    EXPECT_TRUE(IsIconic(window->handle));
  }
}

TEST_F(Tray, QuitAfterASignalSkipsThePauses) {
  port.state = ShowState::Idle;
  QuitWithoutPausesNext();
  DWORD before = GetTickCount();  // platform time: 1100 ms of pauses would show here
  window->commands->OnQuit();
  // The difference is unsigned, so it stays right even when the tick count wraps between the two
  // readings.
  EXPECT_LT(GetTickCount() - before, 1100u);
  EXPECT_TRUE(window->closed);
  EXPECT_EQ(port.log, (Log{"stop", "closeDesktopMutex", "panOnce off", "set change", "set move", "set pan",
                           "set intervalCancel", "set idle"}));
  // Only that Quit: the next one pauses again.
  RecordingPort again;
  CTrayCommands commands(again, window->handle);
  // The pauses are measured in platform time, so the scale shortens the real wait while
  // GetTickCount still has to show at least 1100 ms.
  TimeScale fast(0.02);
  before = GetTickCount();
  commands.OnQuit();
  EXPECT_GE(GetTickCount() - before, 1100u);
}

TEST_F(Tray, QuitWhileStoppedEndsAtOnce) {
  port.stopFlag = true;
  window->commands->OnQuit();
  EXPECT_TRUE(window->closed);
  EXPECT_EQ(port.log, (Log{"quitting"})) << "no worker is woken";
}

TEST_F(Tray, HelpOpensThePagesBesideTheProgram) {
  std::vector<std::string> command = HelpCommand();
  ASSERT_EQ(command.size(), 2u);
  EXPECT_EQ(command[0], "xdg-open");
  char program[4096] = {};
  // readlink adds no terminating zero; the zeroed array and the size less one make sure there is
  // one.
  ASSERT_GT(::readlink("/proc/self/exe", program, sizeof(program) - 1), 0);
  EXPECT_EQ(command[1], std::filesystem::path(program).parent_path().string() + "/help/index.html");

  // Through the menu, with an opener that records its arguments.
  std::string folder = std::string(std::getenv("VELLORA_TEST_HOME")) + "/help opener";
  std::filesystem::create_directories(folder);
  std::string opener = folder + "/open";
  // The script writes its arguments, one per line, to its own path with ".log" added, so the first
  // line of that file is the page it was given.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.log\"\n";
  ::chmod(opener.c_str(), 0700);
  ::setenv("VELLORA_OPENER", opener.c_str(), 1);
  PostMessage(window->handle, WM_COMMAND, kMenuHelp, 0);
  std::string logged;
  // The script runs as a process of its own, so the log may be missing or empty at first. Each
  // round opens it again until its first line has text.
  PumpUntil([&] {
    std::ifstream log(opener + ".log");
    std::getline(log, logged);
    return !logged.empty();
  });
  ::unsetenv("VELLORA_OPENER");
  EXPECT_EQ(logged, command[1]);
}

}  // namespace
