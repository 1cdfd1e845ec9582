/*
 * Times a single interval per thread, with the settings read once at its start, so later changes
 * need a new thread.
 */
#include "app/engine_record.h"
#include "app/engine_workers.h"
#include "settings/settings.h"

namespace {

constexpr DWORD kSecond = 1000;
constexpr DWORD kMinute = 60000;
constexpr DWORD kHour = 3600000;

}  // namespace

DWORD IntervalMilliseconds(LONG interval, LONG unit) {
  const DWORD count = static_cast<DWORD>(interval);
  if (unit == 0) return count * kSecond;
  if (unit == 2) return count * kHour;
  // Any unit but 0 and 2 means minutes: 5 gives 300000. In hours, the product fits a DWORD up to
  // 1193.
  return count * kMinute;
}

DWORD IntervalThread(LPVOID parameter) {
  CEngineRecord& engine = *static_cast<CEngineRecord*>(parameter);
  const DWORD wait = IntervalMilliseconds(engine.settings.interval, engine.settings.intervalUnit);
  if (WaitForSingleObject(engine.intervalCancelEvent.Get(), wait) == WAIT_TIMEOUT) {
    engine.PostEngine(ENG_INTERVAL, 0);
  }
  return 0;
}
