// The engine's worker threads. Each takes the engine record (CEngineRecord*) as its
// parameter, waits on the record's events, reports only by posting WM_ENGINE to the main
// window, and ends when it finds `stopFlag` set.
#pragma once

#include "platform/wintypes.h"

// Presents the current picture each time `changeEvent` is set; reads the folder on its first
// wake-up. Below normal priority.
DWORD ChangeWorker(LPVOID engine);
// Moves a picture larger than the screen by itself each time `moveEvent` is set, until asked
// to stop. Below normal priority; suspended and resumed by the main window.
DWORD AutoMoveWorker(LPVOID engine);
// One pan step after another while `panEvent` is set.
DWORD PanWorker(LPVOID engine);
// Checks every 500 ms whether the overlay was lost and rebuilds the surfaces.
DWORD LostSurfaceWorker(LPVOID engine);
// Once woken, reports 30 seconds without desktop activity.
DWORD IdleWorker(LPVOID engine);
// Waits one interval on `intervalCancelEvent` and reports its end unless cancelled.
DWORD IntervalThread(LPVOID engine);

// The interval in milliseconds: `interval` seconds (unit 0), hours (unit 2) or minutes.
DWORD IntervalMilliseconds(LONG interval, LONG unit);
