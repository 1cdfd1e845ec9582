// Kernel services: handles, threads with suspend counts, events, critical sections,
// named mutexes, Sleep and the scaled clock, processes and system information.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/wintypes.h"

// ---- Handles and errors -------------------------------------------------------------
BOOL CloseHandle(HANDLE handle);
DWORD GetLastError();
void SetLastError(DWORD error);

// ---- Time ---------------------------------------------------------------------------
// Every Sleep, wait time-out and timer goes through the platform clock. The time scale
// (VELLORA_TIME_SCALE, default 1) multiplies real durations: 0.01 makes 1000 ms pass in 10.
void Sleep(DWORD milliseconds);
// Milliseconds of platform time since the process started.
DWORD GetTickCount();
double GetTimeScale();
void SetTimeScale(double scale);  // for tests; the clock stays continuous across a change

// ---- Waits --------------------------------------------------------------------------
constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_ABANDONED = 0x00000080;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// Waits for any one of the handles (bWaitAll false only); answers WAIT_OBJECT_0 + index.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

// ---- Events -------------------------------------------------------------------------
HANDLE CreateEvent(void* attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// ---- Threads ------------------------------------------------------------------------
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);
constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD STILL_ACTIVE = 259;
constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

HANDLE CreateThread(void* attributes, std::size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId);
// Both answer the previous suspend count, or (DWORD)-1 for a bad handle. Suspension takes
// effect at the thread's next platform Sleep or wait.
DWORD SuspendThread(HANDLE thread);
DWORD ResumeThread(HANDLE thread);
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD GetCurrentThreadId();
// A pseudo-handle for the calling thread (not closed); valid for the priority calls.
HANDLE GetCurrentThread();

// ---- Critical sections ----------------------------------------------------------------
struct CRITICAL_SECTION {
  std::recursive_mutex mutex;
};
void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);

// ---- Named mutexes --------------------------------------------------------------------
// A named mutex is visible to every process of the user and vanishes when the handle that
// created the name is closed or its process ends. Opening an existing name answers a handle
// with GetLastError() == ERROR_ALREADY_EXISTS.
HANDLE CreateMutex(void* attributes, BOOL initialOwner, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);
// True when some process holds the name (for tests and other tools).
bool NamedMutexExists(const std::string& name);

// ---- Processes ------------------------------------------------------------------------
struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
// Starts a program from an argument vector (argv[0] is the program; never a shell).
// hProcess is waitable and signalled when the child ends; hThread is null.
BOOL CreateProcess(const std::vector<std::string>& argv, PROCESS_INFORMATION* info);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

// ---- System information ----------------------------------------------------------------
// The 9x family, major version 4 (bit 31 set); a setting reports the NT family instead.
DWORD GetVersion();
enum class PlatformFamily { Windows9x, WindowsNT };
void SetReportedPlatformFamily(PlatformFamily family);  // also VELLORA_PLATFORM_FAMILY=nt
DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);
LPCSTR GetCommandLine();
// The folder standing in for the Windows folder: $VELLORA_WINDOWS_DIR, else
// $XDG_DATA_HOME/vellora/windows (default ~/.local/share/vellora/windows).
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
