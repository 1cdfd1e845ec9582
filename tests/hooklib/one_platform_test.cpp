// One platform per process: a shared library on the platform (as Zindel is) reaches the
// program's windows, because both use the one libvplatform.so.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/user/user.h"

namespace {

// Loads shared libraries into the test process with dlopen and checks that they share the
// program's platform. One test counts the loaded copies of the platform library; the other lets
// library code post to a window made here and reads the message from this thread's queue. That
// works only if both sides agree on the window handle and on the number of the registered message
// name.
const std::filesystem::path kBuild = std::filesystem::path(VELLORA_TEST_BINARY_DIR).parent_path();

// Matches the name anywhere in each loaded object's path, so the directory does not matter.
int LoadedCopiesOf(const char* name) {
  struct Search {
    const char* name;
    int found;
  } search{name, 0};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (info->dlpi_name && std::strstr(info->dlpi_name, s->name)) ++s->found;
        // Zero continues the walk; any other value would end it and leave a second copy uncounted.
        return 0;
      },
      &search);
  return search.found;
}

LRESULT PlainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

TEST(OnePlatform, ZindelLoadsOnTheProgramsPlatform) {
  const std::string zindel = (kBuild / "hooklib" / "libzindel.so").string();
  // RTLD_NOW resolves the symbols at load time, so a missing one fails here, with its reason in
  // dlerror.
  void* library = dlopen(zindel.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  EXPECT_EQ(LoadedCopiesOf("libvplatform.so"), 1);
  dlclose(library);
}

TEST(OnePlatform, HookLibraryCodePostsToAProgramWindow) {
  WNDCLASS windowClass{};
  windowClass.lpfnWndProc = PlainProcedure;
  windowClass.lpszClassName = "OnePlatformTarget";
  ASSERT_NE(RegisterClass(&windowClass), 0);
  HWND window = CreateWindowEx(0, "OnePlatformTarget", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);

  const std::string probePath = (kBuild / "tests" / "libvtest_hook_probe.so").string();
  void* probe = dlopen(probePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(probe, nullptr) << dlerror();
  using Post = BOOL (*)(HWND, const char*, WPARAM, LPARAM);
  // dlsym returns an untyped pointer, so the Post signature has to match the probe's function by
  // hand.
  auto post = reinterpret_cast<Post>(dlsym(probe, "VelloraProbePost"));
  ASSERT_NE(post, nullptr);

  EXPECT_TRUE(post(window, "Quorrel_TEST", 7, 9)) << "the library does not know the program's window";
  MSG message{};
  ASSERT_TRUE(PeekMessage(&message, window, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, RegisterWindowMessage("Quorrel_TEST")) << "the name has another number there";
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_EQ(message.lParam, 9);

  // Unloaded only after the last use of post, which points into the library.
  dlclose(probe);
  DestroyWindow(window);
}

}  // namespace
