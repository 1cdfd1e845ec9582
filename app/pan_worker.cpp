#include "app/engine_record.h"
#include "app/engine_workers.h"
#include "engine/wallpaper.h"

namespace {

constexpr DWORD kPauseAfterFailure = 20;

}  // namespace

DWORD PanWorker(LPVOID parameter) {
  CEngineRecord& engine = *static_cast<CEngineRecord*>(parameter);
  while (!engine.stopFlag) {
    WaitForSingleObject(engine.panEvent.Get(), INFINITE);
    if (engine.stopFlag) break;  // woken to end: the wallpaper object may be going
    if (std::shared_ptr<CWallpaper> wallpaper = engine.Wallpaper()) {
      const LONG dx = engine.panRequest.dx;
      const LONG dy = engine.panRequest.dy;
      bool moved = false;
      try {
        moved = wallpaper->PanBy(dx, dy);
      } catch (...) {
      }
      if (!moved) Sleep(kPauseAfterFailure);  // no picture surface, or lost surfaces: no busy loop
    } else {
      Sleep(kPauseAfterFailure);  // nothing to pan until the next wallpaper object
    }
    if (engine.panOnce) engine.panEvent.Reset();
  }
  return 0;
}
