/*
 * Keeps the running platform process's backend in one atomic pointer: the binding's constructor
 * publishes it, its destructor clears it, and lookups read it without a lock, ending the program
 * when it is null.
 */
#include "platform/desktop/process_desktop.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform::desktop {
namespace {

// Set and cleared only by the binding, which the platform process holds for its whole life.
std::atomic<DesktopBackend*> g_bound{nullptr};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "vellora: %s\n", what);
  std::abort();
}

}  // namespace

DesktopBackend& ProcessDesktop() {
  DesktopBackend* backend = g_bound.load(std::memory_order_acquire);
  if (!backend) Fail("the desktop was asked for while no platform process runs");
  return *backend;
}

bool HasProcessDesktop() { return g_bound.load(std::memory_order_acquire) != nullptr; }

ProcessDesktopBinding::ProcessDesktopBinding(DesktopBackend& backend) {
  DesktopBackend* none = nullptr;
  // The exchange succeeds only from null, so a second binding aborts here instead of replacing the
  // first one's pointer.
  if (!g_bound.compare_exchange_strong(none, &backend, std::memory_order_acq_rel)) {
    Fail("a second platform process was started while one runs");
  }
}

ProcessDesktopBinding::~ProcessDesktopBinding() { g_bound.store(nullptr, std::memory_order_release); }

}  // namespace platform::desktop
