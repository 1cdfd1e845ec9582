#include "tests/support/test_platform.h"

#include <optional>

namespace tests {
namespace {

// The test program's main thread only (the entry point and the environments' SetUp/TearDown).
// Made (empty) before main: it goes at exit after every static made while the tests ran.
std::optional<platform::process::PlatformProcess> g_platform;

}  // namespace

platform::process::PlatformProcess& RunPlatformOn(std::shared_ptr<platform::desktop::DesktopBackend> backend) {
  g_platform.reset();
  return g_platform.emplace(std::move(backend));
}

}  // namespace tests
