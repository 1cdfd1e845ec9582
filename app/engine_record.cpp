/*
 * Holds what the engine's threads share and keeps the handles of those threads. Wallpaper objects
 * are built on the record's own rectangles, device and locks, so they must go before it does.
 * StartThread files each handle under its kind; waiting and counting then ask those handles for
 * exit codes.
 */
#include "app/engine_record.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "display/display_device.h"
#include "engine/wallpaper.h"
#include "platform/crt/crt.h"

namespace {

constexpr int kEffectBlockSize = 6;
constexpr int kEffectSpeed = 128;

// A thread whose code cannot be read counts as ended, so no wait hangs on it. Thread procedures
// must not return STILL_ACTIVE (259), which would read as running.
bool HasEnded(HANDLE thread) {
  DWORD code = 0;
  return !GetExitCodeThread(thread, &code) || code != STILL_ACTIVE;
}

}  // namespace

std::time_t EngineNow() { return crt::time(nullptr); }

CEngineRecord::CEngineRecord(CSettings& settingsRecord) : settings(settingsRecord) {
  InitializeCriticalSection(&wallpaperLock);
  InitializeCriticalSection(&displayLock);
}

CEngineRecord::~CEngineRecord() {
  // The wallpaper goes first because it was given the raw device pointer and the locks' addresses;
  // the locks go last.
  SetWallpaper(nullptr);
  device.reset();
  for (HANDLE thread : workers_) CloseHandle(thread);
  for (HANDLE thread : watchers_) CloseHandle(thread);
  DeleteCriticalSection(&displayLock);
  DeleteCriticalSection(&wallpaperLock);
}

std::shared_ptr<CWallpaper> CEngineRecord::Wallpaper() const {
  std::lock_guard guard(wallpaperSlotLock_);
  return wallpaper_;
}

void CEngineRecord::SetWallpaper(std::shared_ptr<CWallpaper> wallpaper) {
  std::shared_ptr<CWallpaper> previous;
  {
    std::lock_guard guard(wallpaperSlotLock_);
    previous = std::exchange(wallpaper_, std::move(wallpaper));
  }
  try {
    previous.reset();  // outside the slot's lock: the destructor may take a while
  } catch (...) {
  }
}

std::shared_ptr<CWallpaper> CEngineRecord::MakeWallpaper(HWND mainWindow) {
  auto wallpaper = std::make_shared<CWallpaper>(&placement, &visiblePart, mainWindow, kEffectBlockSize, kEffectSpeed,
                                                device.get(), settings, &wallpaperLock);
  wallpaper->SetDisplayLock(&displayLock);
  return wallpaper;
}

void CEngineRecord::PostEngine(WPARAM code, LPARAM argument) const {
  PostMessage(panRequest.mainWindow.load(), WM_ENGINE, code, argument);
}

// The handle returned stays the record's: callers must not close it, and once its thread has ended
// a later start of the same kind closes it.
HANDLE CEngineRecord::StartThread(LPTHREAD_START_ROUTINE procedure, int priority, bool suspended, ThreadKind kind) {
  HANDLE thread = CreateThread(nullptr, 0, procedure, this, suspended ? CREATE_SUSPENDED : 0, nullptr);
  if (!thread) return nullptr;
  SetThreadPriority(thread, priority);
  std::lock_guard guard(threadsLock_);
  std::vector<HANDLE>& threads = kind == ThreadKind::Worker ? workers_ : watchers_;
  // Handles of threads that have ended are let go as new ones start.
  std::erase_if(threads, [](HANDLE old) {
    if (!HasEnded(old)) return false;
    CloseHandle(old);
    return true;
  });
  threads.push_back(thread);
  return thread;
}

void CEngineRecord::ResumeAutoMoveCompletely() const {
  HANDLE thread = autoMoveThread.load();
  if (!thread) return;
  // ResumeThread returns the count before the call: from 2 it gives 2, then 1, and the loop ends
  // with the thread running.
  while (ResumeThread(thread) > 1) {
  }
}

bool CEngineRecord::WaitForThreads(ThreadKind kind, DWORD realMilliseconds) {
  std::vector<HANDLE> threads;
  {
    std::lock_guard guard(threadsLock_);
    threads = kind == ThreadKind::Worker ? workers_ : watchers_;
  }
  // One deadline covers the whole list, so time spent on one thread is lost to the next.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMilliseconds);
  for (HANDLE thread : threads) {
    while (!HasEnded(thread)) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      // Waits in short slices so that the deadline is checked between them: 10 ms at scale 1, 100
      // at 0.1, and 1 at 20, where 0.5 is clamped up.
      WaitForSingleObject(thread, static_cast<DWORD>(std::clamp(10.0 / GetTimeScale(), 1.0, 10000.0)));
    }
  }
  return true;
}

int CEngineRecord::RunningThreads() const {
  std::lock_guard guard(threadsLock_);
  const auto running = [](HANDLE t) { return !HasEnded(t); };
  return static_cast<int>(std::count_if(workers_.begin(), workers_.end(), running) +
                          std::count_if(watchers_.begin(), watchers_.end(), running));
}
