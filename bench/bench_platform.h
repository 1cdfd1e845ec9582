// Benchmarks run on a platform process of their own, as the program does: on the virtual
// desktop unless VELLORA_DESKTOP names another.
#pragma once

#include <benchmark/benchmark.h>
#include <cstdlib>

#include "platform/process/platform_process.h"

namespace bench {

// The benchmark library's entry point, inside a platform process on the virtual desktop.
inline int RunOnPlatform(int argc, char** argv) {
  ::setenv("VELLORA_DESKTOP", "virtual", 0);
  platform::process::PlatformProcess platform;
  ::benchmark::Initialize(&argc, argv);
  if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}

}  // namespace bench
