// Opening documents and links with the desktop's opener, from an argument vector.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/shell/shell.h"
#include "platform/user/data_exchange.h"
#include "platform/user/message_box.h"

namespace platform::shell {
namespace {

// How often, and how long, a started opener is watched for a failure. An opener that is still
// running after the watch has handed the document to a program that shows it.
constexpr UINT kOpenerPollMs = 250;
constexpr DWORD kOpenerWatchMs = 60000;

// An opener being watched by a thread timer of the thread that started it.
struct WatchedOpener {
  UINT_PTR timer = 0;
  HANDLE process = nullptr;
  DWORD startedAt = 0;
  std::string failureText;
};

// `lock` guards `watched`; entries are taken out before their box is shown.
struct OpenerWatch {
  std::mutex lock;
  std::vector<WatchedOpener> watched;
};

OpenerWatch& TheOpenerWatch() {
  static auto* watch = new OpenerWatch();  // outlives every static destructor
  return *watch;
}

void SayOpenerFailed(const std::string& failureText) {
  const std::string caption = platform::user::ApplicationTitle();
  MessageBox(nullptr, failureText.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// The thread timer of one watched opener: ends the watch once the opener has ended (saying so
// when it failed) or the watch is over.
void CheckOpener(HWND, UINT, UINT_PTR timer, DWORD) {
  WatchedOpener ended;
  DWORD exitCode = 0;
  {
    OpenerWatch& watch = TheOpenerWatch();
    std::lock_guard guard(watch.lock);
    auto found = std::find_if(watch.watched.begin(), watch.watched.end(),
                              [timer](const WatchedOpener& opener) { return opener.timer == timer; });
    if (found == watch.watched.end()) return;
    GetExitCodeProcess(found->process, &exitCode);
    const bool watchOver = GetTickCount() - found->startedAt >= kOpenerWatchMs;
    if (exitCode == STILL_ACTIVE && !watchOver) return;
    ended = std::move(*found);
    watch.watched.erase(found);
  }
  KillTimer(nullptr, ended.timer);
  CloseHandle(ended.process);
  if (exitCode != 0 && exitCode != STILL_ACTIVE) SayOpenerFailed(ended.failureText);
}

}  // namespace

std::string DocumentOpener() {
  const char* opener = std::getenv("VELLORA_OPENER");
  return opener && *opener ? opener : "xdg-open";
}

bool OpenDocumentOrExplain(const std::vector<std::string>& command, const std::string& failureText) {
  PROCESS_INFORMATION started{};
  if (!CreateProcess(command, &started)) {
    SayOpenerFailed(failureText);
    return false;
  }
  if (started.hThread) CloseHandle(started.hThread);
  WatchedOpener opener{0, started.hProcess, GetTickCount(), failureText};
  OpenerWatch& watch = TheOpenerWatch();
  std::lock_guard guard(watch.lock);
  opener.timer = SetTimer(nullptr, 0, kOpenerPollMs, CheckOpener);
  if (opener.timer == 0) {
    CloseHandle(opener.process);  // no watch: the opener goes on alone
    return true;
  }
  watch.watched.push_back(std::move(opener));
  return true;
}

}  // namespace platform::shell

HINSTANCE ShellExecute(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, int) {
  auto result = [](std::uintptr_t value) { return reinterpret_cast<HINSTANCE>(value); };
  if (verb && std::strcmp(verb, "open") != 0) return result(SE_ERR_NOASSOC);
  if (!file || !*file) return result(ERROR_FILE_NOT_FOUND);
  PROCESS_INFORMATION started{};
  if (!CreateProcess({platform::shell::DocumentOpener(), file}, &started)) return result(ERROR_FILE_NOT_FOUND);
  CloseHandle(started.hProcess);
  return result(42);
}
