#include "app/engine_record.h"
#include "app/engine_workers.h"
#include "settings/settings.h"
#include "engine/wallpaper.h"
#include "engine/wallpaper_section_scope.h"

namespace {

constexpr int kPresentNew = 0;

// Loads and presents the current picture; the show mode, or 0 when nothing was shown.
LPARAM PresentCurrentPicture(CEngineRecord& engine, CWallpaper& wallpaper) {
  CriticalSectionScope displayLock(&engine.displayLock);
  try {
    return wallpaper.PresentCurrent(kPresentNew) ? wallpaper.showMode : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace

DWORD ChangeWorker(LPVOID parameter) {
  CEngineRecord& engine = *static_cast<CEngineRecord*>(parameter);
  while (!engine.stopFlag) {
    WaitForSingleObject(engine.changeEvent.Get(), INFINITE);
    std::shared_ptr<CWallpaper> wallpaper = engine.Wallpaper();
    if (wallpaper && !engine.folderScanned.exchange(true)) {
      wallpaper->ScanFolder(engine.settings.folder);
    } else if (wallpaper) {
      wallpaper->RescanIfFolderChanged();  // pictures added or removed since
    }
    if (engine.stopFlag) break;
    if (!wallpaper) {
      // No wallpaper object (the overlay could not be shown): the show stays dark until the
      // engine is restarted.
      engine.changeEvent.Reset();
      continue;
    }
    const LPARAM shown = PresentCurrentPicture(engine, *wallpaper);
    engine.changeEvent.Reset();
    engine.PostEngine(ENG_SHOWN, shown);
  }
  return 0;
}
