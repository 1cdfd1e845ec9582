/*
 * Keeps a replaceable factory for the options sheet and falls back to a bare modal dialog when
 * none is installed. The factory sits behind a lock, while the fallback's window is published in
 * an atomic that can be read from another thread.
 */
#include "app/options_sheet_port.h"

#include <atomic>
#include <mutex>

#include "platform/user/dialog.h"

namespace {

std::atomic<HWND> g_openSheet{nullptr};

// The empty sheet: a modal dialog without controls that closes on WM_CLOSE.
class CEmptyOptionsSheet : public platform::user::Dialog, public COptionsSheetRun {
 public:
  explicit CEmptyOptionsSheet(HWND owner) : Dialog(0, owner) {}
  INT_PTR Run() override {
    INT_PTR result = DoModal();
    // DoModal has returned, so the handle no longer names an open window.
    g_openSheet = nullptr;
    return result;
  }
  void Close() override {
    if (HWND window = Handle()) ::PostMessage(window, WM_CLOSE, 0, 0);
  }

 protected:
  BOOL OnInitDialog() override {
    g_openSheet = Handle();
    return TRUE;
  }
};

// `lock` guards `factory`.
struct Factory {
  std::mutex lock;
  OptionsSheetFactory factory;
};

Factory& TheFactory() {
  // Allocated once and not freed, so it stays usable while other static objects are destroyed at
  // exit.
  static Factory* factory = new Factory();
  return *factory;
}

}  // namespace

void SetOptionsSheetFactory(OptionsSheetFactory factory) {
  std::lock_guard guard(TheFactory().lock);
  TheFactory().factory = std::move(factory);
}

std::unique_ptr<COptionsSheetRun> OpenOptionsSheet(HWND owner) {
  OptionsSheetFactory factory;
  {
    std::lock_guard guard(TheFactory().lock);
    // Copied so that the factory runs outside the lock; it could otherwise deadlock by installing
    // another factory.
    factory = TheFactory().factory;
  }
  if (factory) return factory(owner);
  return std::make_unique<CEmptyOptionsSheet>(owner);
}

HWND OpenOptionsSheetWindow() { return g_openSheet.load(); }
