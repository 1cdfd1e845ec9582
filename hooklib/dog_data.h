// The library's data: its per-process part (module handle, message numbers) and the "dog"
// values shared by every process that loads it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "hooklib/zindel.h"

namespace zindel {

// The shared "dog" values, in this order; all 0 when the first process loads the library. The
// program writes them, the hooks only read them.
struct DogData {
  std::atomic<std::uint32_t> callHook;
  std::atomic<std::uint32_t> messageHook;
  std::atomic<std::uint32_t> firstWindow;
  std::atomic<std::uint32_t> notifyWindow;
  std::atomic<std::uint32_t> secondWindow;
};
static_assert(sizeof(DogData) == 20, "five 32-bit values");

// The shared values of this process's session (a block in the session's runtime folder, which
// no other user can enter; a private block when that cannot be had).
ZINDEL_EXPORT DogData& Dog();
ZINDEL_EXPORT std::string DogSegmentName();
ZINDEL_EXPORT bool DogIsShared();

// The per-process data: numbers of the seven registered messages, the module handle.
struct ProcessData {
  HMODULE module = nullptr;
  UINT menu = 0;
  UINT resize = 0;
  UINT focus = 0;
  UINT mouse = 0;
  UINT wheel = 0;
  UINT desktroy = 0;
  UINT test = 0;
};
ZINDEL_EXPORT const ProcessData& Process();

inline HWND AsWindow(std::uint32_t value) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value)); }
inline std::uint32_t AsValue(const void* handle) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
}

}  // namespace zindel
