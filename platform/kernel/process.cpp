// Starting other programs from an argument vector, never through a shell.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/kernel/kernel.h"
#include "platform/kernel/sync_objects.h"

// The spawned child inherits this process's whole environment through this pointer.
extern char** environ;

using namespace platform::kernel;

BOOL CreateProcess(const std::vector<std::string>& argv, PROCESS_INFORMATION* info) {
  if (argv.empty() || argv[0].empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<char*> arguments;
  // The pointers borrow the strings of `argv`, which outlive the spawn call, and the closing null
  // marks the end of the list.
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  pid_t pid = 0;
  // The error comes back as the result, not in errno; each kind of failure is reported as
  // ERROR_FILE_NOT_FOUND.
  int error = ::posix_spawnp(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ);
  if (error != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  auto process = std::make_shared<ProcessObject>();
  process->pid = pid;
  // A reaper thread waits for the child so that it never lingers as a zombie.
  std::thread([process] {
    // The captured shared pointer keeps the object alive even if the caller closes the handle
    // before the child ends.
    int status = 0;
    while (::waitpid(process->pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child that calls exit(3) gives 3; one killed by a signal has no exit status and gives 1.
    DWORD code = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status)) : 1u;
    process->End(code);
  }).detach();
  if (info) {
    info->hProcess = AddHandle(process);
    info->hThread = nullptr;
    info->dwProcessId = static_cast<DWORD>(pid);
    info->dwThreadId = 0;
  }
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exitCode) {
  auto process = LookupAs<ProcessObject>(handle);
  if (!process || !exitCode) return FALSE;
  // End() writes `ended` and `exitCode` under this lock, so the two are read as a pair.
  std::lock_guard guard(process->lock);
  *exitCode = process->ended ? process->exitCode : STILL_ACTIVE;
  return TRUE;
}
