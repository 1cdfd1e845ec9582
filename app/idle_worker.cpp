/*
 * Once woken, polls each second until the last activity is 30 seconds old, then posts ENG_IDLE and
 * rearms. New activity prolongs the wait. A stop must also set `idleEvent`, since that wait has no
 * limit.
 */
#include "app/engine_record.h"
#include "app/engine_workers.h"

namespace {

constexpr std::time_t kQuietSeconds = 30;
constexpr DWORD kCheckPause = 1000;

}  // namespace

DWORD IdleWorker(LPVOID parameter) {
  CEngineRecord& engine = *static_cast<CEngineRecord*>(parameter);
  for (;;) {
    WaitForSingleObject(engine.idleEvent.Get(), INFINITE);
    // A stop does not wait out the quiet time.
    while (!engine.stopFlag && EngineNow() - engine.lastActivity.load() < kQuietSeconds) Sleep(kCheckPause);
    engine.PostEngine(ENG_IDLE, 0);
    engine.idleEvent.Reset();
    if (engine.stopFlag) break;
  }
  return 0;
}
