// The desktop shell: its window tree and thread, the notification area, a restart, the shell's
// settings and the absent Active Desktop, the wallpaper setting and opening documents.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/kernel/kernel.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "platform/user/queue_integration.h"
#include "platform/user/system_params.h"

namespace {

using namespace platform::shell;

// Empties this thread's queue before each check, for about two seconds at most (400 rounds of 5
// ms). Messages posted to the owner window reach OwnerProc only when this thread pumps, so waiting
// with Sleep alone would never see them.
bool PumpUntil(const std::function<bool()>& done) {
  for (int round = 0; round < 400; ++round) {
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
    if (done()) return true;
    Sleep(5);
  }
  return false;
}

// Written by OwnerProc and read by the tests without a lock: a window's procedure runs on the
// thread that created the window, which here is the test's own.
int g_taskbarCreated = 0;
UINT g_lastMessage = 0;
WPARAM g_lastWParam = 0;
LPARAM g_lastLParam = 0;

LRESULT OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("TaskbarCreated")) ++g_taskbarCreated;
  // Registered messages lie above WM_USER as well, so TaskbarCreated is both counted and recorded
  // as the last message.
  if (message >= WM_USER) {
    g_lastMessage = message;
    g_lastWParam = wParam;
    g_lastLParam = lParam;
  }
  // WM_COMMAND is below WM_USER and misses the block above. Only its wParam, which carries the
  // menu command, is kept.
  if (message == WM_COMMAND) g_lastWParam = wParam;
  return DefWindowProc(window, message, wParam, lParam);
}

// The class is registered once per process through the static initialiser, as registering the same
// name again would fail. Without a parent the window is top-level, which is what broadcasts such
// as TaskbarCreated reach.
HWND MakeOwner() {
  static bool registered = [] {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = OwnerProc;
    windowClass.lpszClassName = "ShellTestOwner";
    return RegisterClass(&windowClass) != 0;
  }();
  (void)registered;
  return CreateWindowEx(0, "ShellTestOwner", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

// Fills the oldest, 88-byte form of the record. Owner window and uID together identify the icon;
// the callback message is 1024 + 201 = 1225, the number the tests compare with. The icon handle is
// a made-up value, not a loaded icon.
NOTIFYICONDATA IconRecord(HWND owner) {
  NOTIFYICONDATA record{};
  record.cbSize = NOTIFYICONDATA_V1_SIZE;
  record.hWnd = owner;
  record.uID = 100;
  record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  record.uCallbackMessage = WM_USER + 201;
  record.hIcon = reinterpret_cast<HICON>(static_cast<std::uintptr_t>(128));
  std::snprintf(record.szTip, sizeof(record.szTip), "%s", "Vellora");
  return record;
}

// Each test gets a freshly started shell and a new owner window on the test's thread.
class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartShell());
    owner = MakeOwner();
    g_taskbarCreated = 0;
    g_lastMessage = 0;
  }
  void TearDown() override {
    // Some tests stop the shell themselves, so StopShell has to accept being called when nothing
    // runs.
    StopShell();
    DestroyWindow(owner);
    ClearShownMenus();
    platform::user::DiscardPendingMessages();
  }
  HWND owner = nullptr;
};

TEST_F(Shell, TheDesktopTreeIsFoundByClassAndTitle) {
  HWND progman = FindWindowEx(GetDesktopWindow(), nullptr, "Progman", "Program Manager");
  // Fatal, because FindWindowEx with a null parent searches the desktop's children, and the next
  // lookup would quietly look in the wrong place.
  ASSERT_NE(progman, nullptr);
  HWND defView = FindWindowEx(progman, nullptr, "SHELLDLL_DefView", nullptr);
  ASSERT_NE(defView, nullptr);
  HWND iconView = FindWindowEx(defView, nullptr, "SysListView32", nullptr);
  ASSERT_EQ(iconView, IconViewWindow());
  EXPECT_EQ(GetWindowThreadProcessId(iconView, nullptr), ShellThreadId());
  EXPECT_NE(ShellThreadId(), GetCurrentThreadId()) << "the shell has its own thread";
  EXPECT_EQ(FindWindowEx(defView, nullptr, "Internet Explorer_Server", nullptr), nullptr) << "no HTML desktop";
  EXPECT_EQ(FindWindowEx(GetDesktopWindow(), nullptr, "Progman", "Other"), nullptr);

  // Stopping must destroy the windows, not just hide them: the old handle turns invalid and the
  // lookups find nothing.
  StopShell();
  EXPECT_FALSE(IsWindow(iconView));
  EXPECT_EQ(FindWindow("Progman", "Program Manager"), nullptr);
  EXPECT_EQ(IconViewWindow(), nullptr);
}

TEST_F(Shell, TheIconViewAnswersSentMessagesFromItsOwnThread) {
  // A message sent to the icon view is handled by the shell's loop, not by the caller.
  EXPECT_EQ(SendMessage(IconViewWindow(), WM_USER + 5, 0, 0), 0);
  // Checks only that the queue accepts the message; nothing here waits for it to be handled.
  EXPECT_TRUE(PostMessage(IconViewWindow(), WM_MOUSEMOVE, 0, 0));
}

TEST_F(Shell, TrayIconsAreAddedChangedAndDeleted) {
  NOTIFYICONDATA record = IconRecord(owner);
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &record));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &record)) << "the same icon twice";
  auto icons = TrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].cbSize, 88u);
  EXPECT_EQ(icons[0].uID, 100u);
  EXPECT_EQ(icons[0].uCallbackMessage, 1225u);
  EXPECT_STREQ(icons[0].szTip, "Vellora");

  // Only NIF_TIP is set, so the 7 put into uCallbackMessage must be ignored while the tip changes.
  NOTIFYICONDATA tipOnly = record;
  tipOnly.uFlags = NIF_TIP;
  std::snprintf(tipOnly.szTip, sizeof(tipOnly.szTip), "%s", "Other");
  tipOnly.uCallbackMessage = 7;
  ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &tipOnly));
  icons = TrayIcons();
  EXPECT_STREQ(icons[0].szTip, "Other");
  EXPECT_EQ(icons[0].uCallbackMessage, 1225u) << "fields without their flag stay";

  NOTIFYICONDATA small = record;
  small.cbSize = 87;
  // A fresh id, so that the refusal comes from the size of 87 bytes and not from a duplicate icon.
  small.uID = 101;
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &small)) << "a record smaller than 88 bytes";

  // The first delete finds the icon, the second has none left and fails.
  ASSERT_TRUE(Shell_NotifyIcon(NIM_DELETE, &record));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &record));
  EXPECT_TRUE(TrayIcons().empty());
  StopShell();
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &record)) << "no shell, no tray";
}

TEST_F(Shell, AClickPostsTheCallbackMessage) {
  NOTIFYICONDATA record = IconRecord(owner);
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &record));
  ASSERT_TRUE(ClickTrayIcon(owner, 100, WM_RBUTTONUP, POINT{700, 750}));
  // The callback is posted, not sent, so it arrives only by pumping. It carries the icon's id in
  // wParam and the mouse message in lParam.
  ASSERT_TRUE(PumpUntil([] { return g_lastMessage == 1225u; }));
  EXPECT_EQ(g_lastWParam, 100u);
  EXPECT_EQ(g_lastLParam, static_cast<LPARAM>(WM_RBUTTONUP));
  EXPECT_EQ(LastTrayPointer().x, 700);
  // No icon of this owner has the id 99, so there is nobody to notify.
  EXPECT_FALSE(ClickTrayIcon(owner, 99, WM_RBUTTONUP));
}

TEST_F(Shell, ARestartDropsTheIconsAndAnnouncesTheNewTaskbar) {
  NOTIFYICONDATA record = IconRecord(owner);
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &record));
  // Kept to show that the restart builds new windows instead of reusing the old ones.
  HWND oldView = IconViewWindow();
  ASSERT_TRUE(RestartShell());
  EXPECT_TRUE(TrayIcons().empty());
  EXPECT_NE(IconViewWindow(), oldView);
  EXPECT_FALSE(IsWindow(oldView));
  // The announcement is how a program learns that its icon is gone and must be added again, as the
  // next line does.
  ASSERT_TRUE(PumpUntil([] { return g_taskbarCreated == 1; }));
  EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &record)) << "the icon can come back";
}

TEST_F(Shell, MenusAreRecordedAndAnswerThePresetChoice) {
  std::vector<MenuItem> items = {{32771, "&Options", true}, {0, "", false}, {32774, "&Quit", false}};
  // A preset answers a single menu: the first call uses it up, and the second, without a new one,
  // counts as dismissed.
  PresetMenuChoice(32774);
  EXPECT_TRUE(TrackPopupMenu(items, TPM_NONOTIFY, POINT{1, 2}, owner));
  ASSERT_TRUE(PumpUntil([] { return g_lastWParam == 32774u; })) << "WM_COMMAND to the owner";
  EXPECT_FALSE(TrackPopupMenu(items, 0, POINT{1, 2}, owner)) << "no preset choice: dismissed";
  PresetMenuChoice(5);
  // With TPM_RETURNCMD the result is the chosen command itself, and 0 means none. The preset 5
  // matches no item, so it selects nothing.
  EXPECT_EQ(TrackPopupMenu(items, TPM_RETURNCMD, POINT{1, 2}, owner), 0u) << "an item the menu lacks";
  // Dismissed menus and those with an unknown choice are recorded too.
  EXPECT_EQ(ShownMenus().size(), 3u);
}

TEST(ShellSettings, NoHtmlDesktopAndNoActiveDesktopObject) {
  SHELLFLAGSTATE state{};
  // Set to 1 beforehand, so that the 0 below can only come from the call.
  state.fDesktopHTML = 1;
  SHGetSettings(&state, SSF_DESKTOPHTML);
  EXPECT_EQ(state.fDesktopHTML, 0u);

  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  // S_FALSE still counts as a success and must be balanced, hence the two CoUninitialize calls at
  // the end.
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  // Starts as a non-null value to show that a failed creation clears the output pointer.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_TRUE(FAILED(CoCreateInstance(CLSID_ActiveDesktop, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveDesktop, &object)));
  EXPECT_EQ(object, nullptr);
  CoUninitialize();
  CoUninitialize();
}

// One call has to update two places: the value SystemParametersInfo reports and the Wallpaper
// value in the user's registry. Both are read back separately.
TEST(DesktopWallpaper, TheDisplaySettingsWriteTheSettingAndTheRegistryValue) {
  ASSERT_TRUE(SetDesktopWallpaper("/home/me/My Pictures/sea.bmp"));
  char setting[260] = {};
  SystemParametersInfo(SPI_GETDESKWALLPAPER, sizeof(setting), setting, 0);
  EXPECT_STREQ(setting, "/home/me/My Pictures/sea.bmp");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
  char value[260] = {};
  // Goes in as the buffer's capacity and comes back as the number of bytes stored.
  DWORD size = sizeof(value);
  DWORD type = 0;
  ASSERT_EQ(RegQueryValueEx(key, "Wallpaper", nullptr, &type, reinterpret_cast<BYTE*>(value), &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_STREQ(value, "/home/me/My Pictures/sea.bmp");
  ASSERT_TRUE(SetDesktopWallpaper(""));
}

// An opener that writes each argument it receives on a line of its own.
std::string MakeRecordingOpener(const std::string& folder) {
  // The script logs to its own path with ".log" appended. The space in its name checks that the
  // opener's path is not split either.
  std::filesystem::create_directories(folder);
  std::string script = folder + "/opener with space";
  // The temporary stream is closed at the end of this statement, so the script is complete before
  // it is made executable and run.
  std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.log\"\n";
  ::chmod(script.c_str(), 0700);
  return script;
}

TEST(ShellExecute, StartsTheOpenerWithTheFileAsOneArgument) {
  // The variable must be set, since a std::string cannot be built from a null pointer.
  std::string folder = std::string(std::getenv("VELLORA_TEST_HOME")) + "/opener";
  std::string opener = MakeRecordingOpener(folder);
  ::setenv("VELLORA_OPENER", opener.c_str(), 1);
  // A shell would split this name at the spaces and the semicolon and expand the $( ) part, so any
  // detour through one would show in the log.
  std::string file = folder + "/a page; rm -rf x $(echo no).html";
  // ShellExecute reports success with a value above 32; smaller ones are error codes.
  auto ok = [](HINSTANCE result) { return reinterpret_cast<std::uintptr_t>(result) > 32; };
  ASSERT_TRUE(ok(ShellExecute(nullptr, "open", file.c_str(), nullptr, nullptr, 5)));
  std::string logged;
  // The opener runs as a separate process, so its log is polled for up to two seconds. Only the
  // first line is read: a file name split into several arguments would leave just its first piece
  // there.
  for (int i = 0; i < 200 && logged.empty(); ++i) {
    Sleep(10);
    std::ifstream log(opener + ".log");
    std::getline(log, logged);
  }
  EXPECT_EQ(logged, file) << "one argument, untouched by any shell";
  // A verb other than "open" and an empty file name are both refused, although the opener is in
  // place.
  EXPECT_FALSE(ok(ShellExecute(nullptr, "print", file.c_str(), nullptr, nullptr, 5)));
  EXPECT_FALSE(ok(ShellExecute(nullptr, "open", "", nullptr, nullptr, 5)));
  ::setenv("VELLORA_OPENER", (folder + "/missing opener").c_str(), 1);
  // An opener that cannot be started must show in the return value, not just in the child process.
  EXPECT_FALSE(ok(ShellExecute(nullptr, "open", file.c_str(), nullptr, nullptr, 5)));
  ::unsetenv("VELLORA_OPENER");
  // With the variable unset, the default opener applies again.
  EXPECT_EQ(DocumentOpener(), "xdg-open");
}

}  // namespace
