// A Wayland session whose compositor offers no background layer for other programs: the
// program says so in one line and ends with a non-zero status, before it touches anything.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <wayland-server.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/platform_wayland/sway_session.h"
#include "tests/support/child_process.h"

namespace {

// A compositor of the test's own that answers and offers shared memory, and nothing else.
class BareCompositor {
 public:
  BareCompositor() : display_(wl_display_create()) {
    wl_display_init_shm(display_);
    const char* socket = wl_display_add_socket_auto(display_);
    socket_ = socket ? socket : "";
    thread_ = std::thread([this] {
      wl_event_loop* loop = wl_display_get_event_loop(display_);
      while (!stopping_.load()) {
        wl_event_loop_dispatch(loop, 20);
        wl_display_flush_clients(display_);
      }
    });
  }
  ~BareCompositor() {
    stopping_.store(true);
    thread_.join();
    wl_display_destroy_clients(display_);
    wl_display_destroy(display_);
  }
  const std::string& Socket() const { return socket_; }

 private:
  wl_display* const display_;
  std::string socket_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(NoLayerShell, TheProgramSaysSoInOneLineAndEnds) {
  BareCompositor compositor;
  ASSERT_FALSE(compositor.Socket().empty()) << "no socket in $XDG_RUNTIME_DIR";
  const std::string log = std::string(std::getenv("VELLORA_TEST_HOME")) + "/no-layer-shell.log";
  const int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  testsupport::ChildOptions options;
  // A Wayland session sets $DISPLAY for XWayland too: it is not asked.
  options.environment = {"WAYLAND_DISPLAY=" + compositor.Socket(), "DISPLAY=:987", "VELLORA_DESKTOP="};
  options.output = output;
  const pid_t show = testsupport::StartTiedChild({std::string(VELLORA_TEST_BINARY_DIR) + "/../vellora"}, options);
  ::close(output);
  ASSERT_GT(show, 0);
  EXPECT_EQ(wayland_test::WaitForExit(show, 20000), 4);
  const std::string said = ReadAll(log);
  EXPECT_EQ(said.find("vellora: this Wayland desktop has no background layer for other programs"), 0u) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
}

}  // namespace
