// Opening links behind a replaceable opener.
#include "platform/shell/open_target.h"

#include <mutex>

#include "platform/kernel/kernel.h"

namespace platform::shell {
namespace {

// `lock` guards both fields.
struct Openers {
  std::mutex lock;
  TargetOpener opener;
  std::vector<std::string> opened;
};

Openers& TheOpeners() {
  static Openers* openers = new Openers();  // outlives every static destructor
  return *openers;
}

}  // namespace

void SetTargetOpener(TargetOpener opener) {
  std::lock_guard guard(TheOpeners().lock);
  TheOpeners().opener = std::move(opener);
}

// Each target is recorded before any opener runs, also when an opener is installed or then fails.
// With no opener the recording counts as success.
bool OpenTarget(const std::string& target) {
  TargetOpener opener;
  {
    std::lock_guard guard(TheOpeners().lock);
    TheOpeners().opened.push_back(target);
    opener = TheOpeners().opener;
  }
  // Called without the lock, so an opener may itself use OpenedTargets or SetTargetOpener.
  return opener ? opener(target) : true;
}

bool OpenWithDesktopProgram(const std::string& target) {
  PROCESS_INFORMATION started{};
  // The target is one element of the argument vector, so spaces or shell characters in it are not
  // split or interpreted.
  if (!CreateProcess({"xdg-open", target}, &started)) return false;
  // Closing the handles does not end the program; it only gives up this process's hold on it.
  CloseHandle(started.hProcess);
  if (started.hThread) CloseHandle(started.hThread);
  return true;
}

std::vector<std::string> OpenedTargets() {
  std::lock_guard guard(TheOpeners().lock);
  return TheOpeners().opened;
}

void ClearOpenedTargets() {
  std::lock_guard guard(TheOpeners().lock);
  TheOpeners().opened.clear();
}

}  // namespace platform::shell
