// Shared test entry: every test program runs on the virtual desktop with its own private
// configuration folders, so no test touches the user's settings or autostart entries.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  char pattern[] = "/tmp/vellora-test-XXXXXX";
  const char* home = ::mkdtemp(pattern);
  if (home) {
    std::string base(home);
    ::setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    std::filesystem::create_directories(base + "/run");  // the session's sockets and shared data
    std::filesystem::permissions(base + "/run", std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", (base + "/run").c_str(), 1);
    ::setenv("VELLORA_TEST_HOME", base.c_str(), 1);
  }
  ::setenv("VELLORA_DESKTOP", "virtual", 1);
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  if (home) {
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
  }
  return result;
}
