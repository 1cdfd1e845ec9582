#include "app/wallpaper_watcher.h"

#include "settings/settings.h"
#include "options/disable_question_dlg.h"
#include "platform/kernel/kernel.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "platform/user/system_params.h"

#include <mutex>

namespace {

constexpr DWORD kLookIntervalMs = 2000;
constexpr DWORD kWallpaperBufferBytes = 260;

// The question open now, so that Quit can close it. Quit may come while the question is being
// made (its window exists before its dialog set-up runs) or just before it is made: then the
// question closes itself as soon as it is set up, and the watcher's thread never waits in it.
class OpenQuestion {
 public:
  void Opened(HWND question) {
    std::lock_guard guard(lock_);
    window_ = question;
    if (closeRequested_) PostMessage(question, WM_CLOSE, 0, 0);
  }
  void Closed() {
    std::lock_guard guard(lock_);
    window_ = nullptr;
  }
  void RequestClose() {
    std::lock_guard guard(lock_);
    closeRequested_ = true;
    if (window_) PostMessage(window_, WM_CLOSE, 0, 0);
  }
  void AllowQuestions() {
    std::lock_guard guard(lock_);
    closeRequested_ = false;
  }

 private:
  std::mutex lock_;
  HWND window_ = nullptr;         // under lock_
  bool closeRequested_ = false;   // under lock_: set by Quit until a watcher starts again
};

OpenQuestion& TheOpenQuestion() {
  static OpenQuestion question;
  return question;
}

class CWatchedQuestion : public CDisableQuestionDlg {
 public:
  using CDisableQuestionDlg::CDisableQuestionDlg;

 protected:
  BOOL OnInitDialog() override {
    BOOL result = CDisableQuestionDlg::OnInitDialog();
    TheOpenQuestion().Opened(Handle());
    return result;
  }
};

}  // namespace

bool HasOtherWallpaper() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, platform::shell::kDesktopKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return false;
  }
  char value[kWallpaperBufferBytes] = {};
  DWORD size = sizeof(value);
  DWORD type = 0;
  LONG result = RegQueryValueEx(key, platform::shell::kWallpaperValue, nullptr, &type, reinterpret_cast<BYTE*>(value),
                                &size);
  RegCloseKey(key);
  // A value too long for the buffer is a wallpaper path as well.
  if (result == ERROR_MORE_DATA) return true;
  return result == ERROR_SUCCESS && size > 0 && value[0] != '\0';
}

void ClearOtherWallpaper() {
  char empty[] = "";
  SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, empty, 0);
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, platform::shell::kDesktopKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegSetValueEx(key, platform::shell::kWallpaperValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 0);
  RegCloseKey(key);
}

INT_PTR AskDisableQuestion(CSettings& settings) {
  CWatchedQuestion question(settings);
  INT_PTR result = question.DoModal();
  TheOpenQuestion().Closed();
  return result;
}

CWallpaperWatcher::CWallpaperWatcher(CSettings& settings, Actions actions)
    : settings_(settings), actions_(std::move(actions)), wake_(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}

CWallpaperWatcher::~CWallpaperWatcher() {
  Quit();
  if (thread_.joinable()) thread_.join();
  TheOpenQuestion().AllowQuestions();  // this watcher asks no more; a question shown elsewhere stays open
  CloseHandle(wake_);
}

void CWallpaperWatcher::Start() {
  if (thread_.joinable()) return;
  TheOpenQuestion().AllowQuestions();
  thread_ = std::thread([this] { Run(); });
}

void CWallpaperWatcher::Quit() {
  quitting_ = true;
  SetEvent(wake_);
  TheOpenQuestion().RequestClose();
}

bool CWallpaperWatcher::RequestResume() {
  if (!disabled_) return false;
  resumeRequested_ = true;
  SetEvent(wake_);
  return true;
}

void CWallpaperWatcher::Run() {
  // No Active Desktop object can be made on this desktop: the watcher watches the registry value.
  while (!quitting_) {
    WaitForSingleObject(wake_, kLookIntervalMs);
    if (quitting_) break;
    ResetEvent(wake_);  // a resume woke it; Quit sets it again after `quitting_`
    Look();
  }
}

void CWallpaperWatcher::Look() {
  if (resumeRequested_.exchange(false) && disabled_) ClearOtherWallpaper();
  if (!HasOtherWallpaper()) {
    if (disabled_.exchange(false) && actions_.restartEngine) actions_.restartEngine();
    return;
  }
  if (disabled_) return;
  if (!settings_.asked) {
    INT_PTR answer = actions_.ask ? actions_.ask() : IDCANCEL;
    if (quitting_) return;
    settings_.disableMe = answer == IDOK;
  }
  if (settings_.disableMe) {
    disabled_ = true;
    if (actions_.stopEngine) actions_.stopEngine();
  } else {
    ClearOtherWallpaper();
  }
}
