// The desktop shell: the desktop window tree on the shell's own thread, the notification area
// (tray), the shell's settings, the Active Desktop object (absent here), the desktop wallpaper
// setting, opening documents and links, and pop-up menus.
//
// The shell thread owns three windows, each the child of the one before:
//   "Progman" titled "Program Manager" (top-level) -> "SHELLDLL_DefView" -> "SysListView32"
// (the icon view). Window hooks installed for that thread see every message the icon view
// takes from its queue and every message sent to the shell's windows; the desktop backend (or
// a test) delivers pointer, wheel, key and activation messages to these windows.
// RestartShell ends the thread (its windows, hooks and tray icons go with it), starts a new one
// and posts the registered message "TaskbarCreated" to every top-level window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/guid.h"
#include "platform/user/user.h"

namespace platform::shell {

inline constexpr const char* kProgmanClass = "Progman";
inline constexpr const char* kProgmanTitle = "Program Manager";
inline constexpr const char* kDefViewClass = "SHELLDLL_DefView";
inline constexpr const char* kIconViewClass = "SysListView32";
inline constexpr const char* kTaskbarCreatedMessage = "TaskbarCreated";

// Starts the shell thread with its windows, once; answers whether the shell runs. Safe to call
// again while it runs.
bool StartShell();
// Ends the shell thread and waits for it; its windows, hooks and tray icons go.
void StopShell();
// A new shell after the old one ended: stop, start, then "TaskbarCreated" to every top-level
// window. Answers whether the new shell runs.
bool RestartShell();
bool ShellRunning();
// The shell thread's id and the icon view (0 / null while no shell runs).
DWORD ShellThreadId();
HWND IconViewWindow();

// ---- Pop-up menus ------------------------------------------------------------------------
struct MenuItem {
  UINT id = 0;  // 0 for a separator
  std::string text;
  bool isDefault = false;
};
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

// How a pop-up menu appears: answers the chosen item's id, 0 when dismissed.
using MenuPresenter = std::function<UINT(const std::vector<MenuItem>& items, POINT at, HWND owner)>;
// Installs the presenter (the GUI's); an empty one brings back the virtual desktop's, which
// records the menu and answers the next preset choice (else 0).
void SetMenuPresenter(MenuPresenter presenter);
// Shows the menu at `at`; with TPM_RETURNCMD answers the chosen id, otherwise posts
// WM_COMMAND (id) to `owner` and answers whether an item was chosen.
UINT TrackPopupMenu(const std::vector<MenuItem>& items, UINT flags, POINT at, HWND owner);
// The virtual desktop's menus: the choices of the next menus (first in, first out), the
// menus shown so far, and forgetting both.
void PresetMenuChoice(UINT id);
std::vector<std::vector<MenuItem>> ShownMenus();
void ClearShownMenus();

}  // namespace platform::shell

// ---- Notification area -------------------------------------------------------------------
// The notification-icon record; only its first 88 bytes' worth of fields (the classic form)
// are used, and cbSize must be at least NOTIFYICONDATA_V1_SIZE.
struct NOTIFYICONDATA {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  char szTip[64];
};
constexpr DWORD NOTIFYICONDATA_V1_SIZE = 88;
constexpr DWORD NIM_ADD = 0;
constexpr DWORD NIM_MODIFY = 1;
constexpr DWORD NIM_DELETE = 2;
constexpr UINT NIF_MESSAGE = 0x1;
constexpr UINT NIF_ICON = 0x2;
constexpr UINT NIF_TIP = 0x4;
// Adds, changes or deletes the icon (owner window, id). FALSE without a shell, for a record
// that is too small, an add of an icon that exists, or a change or delete of one that does not.
BOOL Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA* data);

namespace platform::shell {
// The icons the notification area shows, in the order they were added.
std::vector<NOTIFYICONDATA> TrayIcons();
// A click on an icon: the pointer moves to `at` and the icon's callback message (wParam the
// icon id, lParam the mouse message) is posted to its owner. False for an unknown icon.
bool ClickTrayIcon(HWND owner, UINT id, UINT mouseMessage, POINT at = {0, 0});
// Where the pointer was at the last click on an icon.
POINT LastTrayPointer();
}  // namespace platform::shell

// ---- Shell settings and the Active Desktop -----------------------------------------------
struct SHELLFLAGSTATE {
  unsigned fShowAllObjects : 1;
  unsigned fShowExtensions : 1;
  unsigned fNoConfirmRecycle : 1;
  unsigned fShowSysFiles : 1;
  unsigned fShowCompColor : 1;
  unsigned fDoubleClickInWebView : 1;
  unsigned fDesktopHTML : 1;
  unsigned fWin95Classic : 1;
  unsigned fDontPrettyPath : 1;
  unsigned fShowAttribCol : 1;
  unsigned fMapNetDrvBtn : 1;
  unsigned fShowInfoTip : 1;
  unsigned fHideIcons : 1;
  unsigned fRestFlags : 3;
};
constexpr DWORD SSF_DESKTOPHTML = 0x00000200;
// Fills the flags the mask asks for. The desktop here never shows HTML.
void SHGetSettings(SHELLFLAGSTATE* state, DWORD mask);

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr DWORD AD_APPLY_ALL = 0x7;

struct COMPONENTSOPT {
  DWORD dwSize;
  BOOL fEnableComponents;
  BOOL fActiveDesktop;
};

// The Active Desktop object's interface, as far as the system uses it.
struct IActiveDesktop {
  virtual ULONG Release() = 0;
  virtual HRESULT GetDesktopItemOptions(COMPONENTSOPT* options, DWORD reserved) = 0;
  virtual HRESULT GetWallpaper(wchar_t* buffer, UINT size, DWORD reserved) = 0;
  virtual HRESULT SetWallpaper(const wchar_t* path, DWORD reserved) = 0;
  virtual HRESULT ApplyChanges(DWORD flags) = 0;

 protected:
  ~IActiveDesktop() = default;
};
extern const CLSID CLSID_ActiveDesktop;
extern const IID IID_IActiveDesktop;

// The component library: per-thread initialisation counts.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();
// No Active Desktop exists on this desktop: every creation fails with REGDB_E_CLASSNOTREG and
// leaves *object null.
HRESULT CoCreateInstance(const CLSID& classId, void* outer, DWORD context, const IID& interfaceId, void** object);

// ---- Opening documents, links and the help viewer ------------------------------------------
// Opens `file` (a path, a web address or a "mailto:" address) with the desktop's opener
// (xdg-open, or $VELLORA_OPENER), started from an argument vector: [opener, file], never
// through a command interpreter. Verbs other than null and "open" are refused. Answers a value
// greater than 32 on success, as the original call does, else SE_ERR_NOASSOC / ERROR_FILE_NOT_FOUND.
constexpr int SE_ERR_NOASSOC = 31;
HINSTANCE ShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show);
namespace platform::shell {
// The program that opens documents: $VELLORA_OPENER when set, else "xdg-open".
std::string DocumentOpener();
// Starts `command` (an opener and the document it opens) and sees that a failure is said: when
// the opener cannot be started, or ends with a failure status within the next minute, a
// message box with `failureText` (caption: the program's title) comes up on the calling thread,
// at once or from its message loop. Nothing is awaited. Answers whether the opener started.
bool OpenDocumentOrExplain(const std::vector<std::string>& command, const std::string& failureText);
}  // namespace platform::shell

// ---- The desktop wallpaper ---------------------------------------------------------------
namespace platform::shell {
inline constexpr const char* kDesktopKey = "Control Panel\\Desktop";
inline constexpr const char* kWallpaperValue = "Wallpaper";
// What the desktop's display settings do when the user picks a wallpaper: the system setting
// and the per-user registry value "Wallpaper" under "Control Panel\Desktop" (REG_SZ) both
// take the path (an empty path removes the wallpaper).
bool SetDesktopWallpaper(const std::string& path);
}  // namespace platform::shell
