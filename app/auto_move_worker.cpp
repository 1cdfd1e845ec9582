#include "app/engine_record.h"
#include "app/engine_workers.h"
#include "engine/auto_move.h"
#include "engine/picture_sizing.h"
#include "engine/wallpaper.h"
#include "engine/wallpaper_section_scope.h"

namespace {

constexpr DWORD kStartDelay = 10000;
constexpr DWORD kStartDelaySlice = 100;
constexpr DWORD kStepPause = 30;
constexpr DWORD kStopPoll = 200;

bool Ending(const CEngineRecord& engine) { return engine.moveStopRequest || engine.stopFlag; }

// One run of the movement; true when a blit or a flip failed.
bool MoveOnce(CEngineRecord& engine, CWallpaper* wallpaper) {
  bool failed = false;
  const engine::MoveArea area = wallpaper ? wallpaper->MoveAreaNow() : engine::MoveArea{};
  const engine::MoveStep step = [&](const engine::MoveFrame& frame) {
    bool drawn = false;
    try {
      drawn = wallpaper->DrawMoveFrame(frame.source, frame.x, frame.y);
    } catch (...) {
    }
    if (!drawn) {
      failed = true;
      return false;
    }
    if (Ending(engine)) return false;
    Sleep(kStepPause);
    return true;
  };
  const bool movable = area.showMode >= engine::kModeTaller && area.showMode <= engine::kModeLarger;
  if (wallpaper && movable && area.pictureWidth == 0) return true;  // the picture surface is gone
  if (wallpaper && engine::RunAutoMove(area, step)) return failed;
  // Nothing to move: wait until asked to stop.
  while (!Ending(engine)) Sleep(kStopPoll);
  return false;
}

}  // namespace

DWORD AutoMoveWorker(LPVOID parameter) {
  CEngineRecord& engine = *static_cast<CEngineRecord*>(parameter);
  // The first movement waits ten seconds after the start; a stop does not wait it out.
  for (DWORD waited = 0; waited < kStartDelay && !engine.stopFlag; waited += kStartDelaySlice) Sleep(kStartDelaySlice);
  while (!engine.stopFlag) {
    WaitForSingleObject(engine.moveEvent.Get(), INFINITE);
    if (engine.stopFlag) break;  // woken to end, not to move
    engine.moveStopRequest = false;
    std::shared_ptr<CWallpaper> wallpaper = engine.Wallpaper();
    const bool failed = MoveOnce(engine, wallpaper.get());
    if (wallpaper) {
      CriticalSectionScope displayLock(&engine.displayLock);  // the pan worker may be looking at the surface
      try {
        wallpaper->EndMove();
      } catch (...) {
      }
    }
    engine.PostEngine(ENG_MOVE_DONE, failed ? 1 : 0);
    engine.moveEvent.Reset();
  }
  return 0;
}
