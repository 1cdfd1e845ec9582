// The engine's shared objects: the five manual-reset events, the wallpaper lock and the
// display lock, the flags the workers poll, the pan request, the display device and the
// current wallpaper object, and the worker threads themselves. The main window owns one for
// the life of the program and hands it to every worker it starts.
//
// Threads and locks:
// - Flags written by one thread and polled by another are relaxed atomics.
// - The display lock guards the device's surfaces and everything drawn with them: the
//   recovery thread rebuilds the surfaces under it, and each presentation, pan step, step of
//   the automatic movement and redraw holds it, so nothing draws with a surface being
//   rebuilt. It also guards `placement` and `visiblePart`.
// - The wallpaper lock guards the wallpaper object's transition state (the object takes it).
// - `wallpaperSlotLock_` guards the pointer to the current wallpaper object; a worker takes
//   a counted reference for what it does, so the object outlives every use.
// - `threadsLock_` guards the list of started threads.
#pragma once

#include <atomic>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include "app/engine_messages.h"
#include "display/surface_set.h"
#include "platform/kernel/kernel.h"
#include "platform/wintypes.h"

class CDisplayDevice;
class CSettings;
class CWallpaper;

// The pan step the main window asks of the pan worker.
struct PanRequest {
  std::atomic<LONG> dx{0};
  std::atomic<LONG> dy{0};
  std::atomic<HWND> mainWindow{nullptr};
  std::atomic<LONG> cursorX{0};  // the last desktop pointer position (kept by the main window)
  std::atomic<LONG> cursorY{0};
};

// A kernel event, closed with its owner.
class CEventHandle {
 public:
  CEventHandle() : handle_(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}
  ~CEventHandle() { CloseHandle(handle_); }
  CEventHandle(const CEventHandle&) = delete;
  CEventHandle& operator=(const CEventHandle&) = delete;
  HANDLE Get() const { return handle_; }
  void Set() const { SetEvent(handle_); }
  void Reset() const { ResetEvent(handle_); }

 private:
  HANDLE handle_;
};

class CEngineRecord {
 public:
  explicit CEngineRecord(CSettings& settings);
  // Closes the events and thread handles and deletes the two locks; every thread must have ended.
  ~CEngineRecord();
  CEngineRecord(const CEngineRecord&) = delete;
  CEngineRecord& operator=(const CEngineRecord&) = delete;

  CSettings& settings;

  // Manual-reset events, all non-signalled at first.
  CEventHandle changeEvent;
  CEventHandle moveEvent;
  CEventHandle intervalCancelEvent;
  CEventHandle panEvent;
  CEventHandle idleEvent;

  CRITICAL_SECTION wallpaperLock;
  CRITICAL_SECTION displayLock;

  std::atomic<bool> stopFlag{false};            // the engine is stopped: every worker loop ends
  std::atomic<bool> panOnce{false};             // the pan worker makes one more move, then waits
  std::atomic<bool> moveStopRequest{false};     // the auto move ends its run
  std::atomic<bool> autoMoveRunning{false};     // the auto-move worker has been woken (focus, redraw)
  std::atomic<bool> ignoreColourChange{false};  // the next colour change is the recovery's echo
  std::atomic<bool> folderScanned{false};       // the change worker has read the folder once
  std::atomic<std::time_t> lastActivity{0};     // seconds of the last wheel or pointer activity
  PanRequest panRequest;
  RECT workArea{};  // main thread only

  // The display device and its surfaces (main thread creates and destroys them while no
  // worker runs; the recovery thread rebuilds the surfaces under the display lock).
  SurfaceSet surfaces;
  std::unique_ptr<CDisplayDevice> device;
  // Where the picture is drawn and which part of it shows; under the display lock.
  RECT placement{};
  RECT visiblePart{};

  // The current wallpaper object, or none.
  std::shared_ptr<CWallpaper> Wallpaper() const;
  void SetWallpaper(std::shared_ptr<CWallpaper> wallpaper);
  // A new wallpaper object on the device with the engine's rectangles and locks.
  std::shared_ptr<CWallpaper> MakeWallpaper(HWND mainWindow);

  // Posts WM_ENGINE to the main window.
  void PostEngine(WPARAM code, LPARAM argument) const;

  // Workers end with every stop of the engine; the wallpaper watcher (which stops and
  // restarts the engine from its own thread) only when the program ends.
  enum class ThreadKind { Worker, Watcher };
  // Starts a thread running `procedure` with this record, suspended when asked, at the
  // priority given; keeps its handle until the record ends. Null when it could not start.
  HANDLE StartThread(LPTHREAD_START_ROUTINE procedure, int priority, bool suspended,
                     ThreadKind kind = ThreadKind::Worker);
  // The auto-move worker (for suspending and resuming it); null while none runs.
  std::atomic<HANDLE> autoMoveThread{nullptr};
  // Resumes the auto-move worker until its suspend count is 0.
  void ResumeAutoMoveCompletely() const;
  // Waits until every started thread of the kind has ended, at most `realMilliseconds` of
  // real time in all. True when none runs any more.
  bool WaitForThreads(ThreadKind kind, DWORD realMilliseconds);
  // Threads started and not yet ended, of both kinds.
  int RunningThreads() const;

 private:
  mutable std::mutex wallpaperSlotLock_;
  std::shared_ptr<CWallpaper> wallpaper_;  // under wallpaperSlotLock_
  mutable std::mutex threadsLock_;
  std::vector<HANDLE> workers_;   // under threadsLock_
  std::vector<HANDLE> watchers_;  // under threadsLock_
};

// Seconds since 1970 on the platform clock, as `lastActivity` holds them.
std::time_t EngineNow();
