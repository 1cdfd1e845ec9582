/*
 * Polls for lost surfaces until the engine stops, leaving detection and rebuilding to
 * CheckForLostSurfaces, which gets the display lock and three callbacks.
 */
#include "app/engine_record.h"
#include "app/engine_workers.h"
#include "display/lost_surface.h"
#include "engine/wallpaper.h"

DWORD LostSurfaceWorker(LPVOID parameter) {
  CEngineRecord& engine = *static_cast<CEngineRecord*>(parameter);
  const LostSurfaceCallbacks callbacks{
      .lost =
          [&engine] {
            engine.ignoreColourChange = true;
            engine.intervalCancelEvent.Reset();
          },
      .rebuilt =
          [&engine] {
            // The counted reference keeps this wallpaper alive through the rebuild even if the
            // slot is changed meanwhile. The redraw is posted with or without one.
            if (std::shared_ptr<CWallpaper> wallpaper = engine.Wallpaper()) {
              wallpaper->RebuildAfterRestore(engine.device.get());
            }
            engine.PostEngine(ENG_REDRAW, 0);
          },
      .stopping = [&engine] { return engine.stopFlag.load(); },
  };
  while (!engine.stopFlag) {
    if (engine.device) CheckForLostSurfaces(*engine.device, &engine.displayLock, callbacks);
    Sleep(kLostSurfacePoll);
  }
  return 0;
}
