/*
 * Walks the shell's window tree by class name to find the desktop's views, tests in two ways for
 * HTML on the desktop, and sets the background colour. Finder threads poll for the HTML view and
 * give it to SetCat. They share one record: starting adds a thread under its lock, ending raises
 * the flag, joins them and lowers the flag again.
 */
#include "app/desktop_windows.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "hooklib/zindel.h"
#include "platform/kernel/kernel.h"
#include "platform/shell/shell.h"
#include "platform/user/system_params.h"

namespace {

constexpr DWORD kFinderPollMs = 200;

HWND FindDesktopView(const char* viewClass) {
  HWND progman = FindWindowEx(GetDesktopWindow(), nullptr, "Progman", "Program Manager");
  if (!progman) return nullptr;
  HWND defView = FindWindowEx(progman, nullptr, "SHELLDLL_DefView", nullptr);
  if (!defView) return nullptr;
  return FindWindowEx(defView, nullptr, viewClass, nullptr);
}

// The running finders; `lock` guards `threads`.
struct Finders {
  std::mutex lock;
  std::vector<std::thread> threads;
  std::atomic<bool> ending{false};
};

Finders& TheFinders() {
  // Created once and not deleted, so no destructor runs at exit over a thread still joinable,
  // which would terminate the program.
  static Finders* finders = new Finders();
  return *finders;
}

}  // namespace

HWND FindDesktopIconView() { return FindDesktopView("SysListView32"); }

HWND FindDesktopHtmlView() { return FindDesktopView("Internet Explorer_Server"); }

bool DesktopShowsHtml() {
  SHELLFLAGSTATE state{};
  SHGetSettings(&state, SSF_DESKTOPHTML);
  return state.fDesktopHTML != 0;
}

bool ActiveDesktopOn(bool* created) {
  CoInitialize(nullptr);
  IActiveDesktop* desktop = nullptr;
  HRESULT result = CoCreateInstance(CLSID_ActiveDesktop, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveDesktop,
                                    reinterpret_cast<void**>(&desktop));
  bool on = false;
  if (SUCCEEDED(result) && desktop) {
    COMPONENTSOPT options{};
    options.dwSize = sizeof(options);
    on = SUCCEEDED(desktop->GetDesktopItemOptions(&options, 0)) && options.fActiveDesktop;
    desktop->Release();
  }
  // After Release the pointer is only compared with null, not followed.
  if (created) *created = SUCCEEDED(result) && desktop;
  CoUninitialize();
  return on;
}

void StartHtmlDesktopFinder() {
  Finders& finders = TheFinders();
  std::lock_guard guard(finders.lock);
  // A start that arrives while the finders are being ended is dropped, so no new thread misses the
  // join.
  if (finders.ending) return;
  finders.threads.emplace_back([&finders] {
    while (!finders.ending) {
      Sleep(kFinderPollMs);
      if (HWND html = FindDesktopHtmlView()) {
        SetCat(html);
        return;
      }
    }
  });
}

void EndHtmlDesktopFinders() {
  Finders& finders = TheFinders();
  std::vector<std::thread> threads;
  {
    std::lock_guard guard(finders.lock);
    finders.ending = true;
    // Taken out under the lock but joined outside it, so a start meanwhile returns at once instead
    // of waiting for finders still in their sleep.
    threads.swap(finders.threads);
  }
  for (std::thread& thread : threads) thread.join();
  std::lock_guard guard(finders.lock);
  finders.ending = false;  // a later session may look again
}

void SetDesktopColour(COLORREF colour) {
  const int element = COLOR_BACKGROUND;
  SetSysColors(1, &element, &colour);
}
