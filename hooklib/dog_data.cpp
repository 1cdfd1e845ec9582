// The shared "dog" values in memory shared by the session, and the per-process data set up when the
// library is loaded.
#include "hooklib/dog_data.h"

#include <dlfcn.h>

#include "platform/kernel/session_block.h"

namespace zindel {
namespace {

// In the session's runtime folder, which no other user can enter: one copy per user session.
constexpr const char* kDogBlockName = "zindel-dog";

// Mapped at first use, so that the session's environment is in place.
platform::kernel::SessionBlock& Segment() {
  static platform::kernel::SessionBlock segment(kDogBlockName, sizeof(DogData));
  return segment;
}

DogData& PrivateDog() {
  static DogData data{};
  return data;
}

ProcessData g_process;

// What the library does on every load notification: registers the seven names, keeps their
// numbers and its module handle. (Threads give this system no notification.)
__attribute__((constructor)) void Attach() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&Attach), &info) != 0) g_process.module = static_cast<HMODULE>(info.dli_fbase);
  g_process.menu = RegisterWindowMessage("Quorrel_Menu");
  g_process.resize = RegisterWindowMessage("Quorrel_Resize");
  g_process.focus = RegisterWindowMessage("Quorrel_Focus");
  g_process.mouse = RegisterWindowMessage("Quorrel_Mouse");
  g_process.wheel = RegisterWindowMessage("Quorrel_Wheel");
  g_process.desktroy = RegisterWindowMessage("Quorrel_Desktroy");
  g_process.test = RegisterWindowMessage("Quorrel_TEST");
}

}  // namespace

std::string DogSegmentName() { return Segment().Path(); }

DogData& Dog() {
  auto* shared = static_cast<DogData*>(Segment().Data());
  return shared ? *shared : PrivateDog();
}

bool DogIsShared() { return Segment().Data() != nullptr; }

const ProcessData& Process() { return g_process; }

}  // namespace zindel
