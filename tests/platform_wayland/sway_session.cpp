/*
 * Runs a private headless sway for a test and gives access to it through child processes. Start
 * makes a temporary runtime folder, writes the config there, launches sway and waits until its
 * Wayland and IPC sockets appear in that folder. From then on Run, Command and Capture build their
 * command lines with AsUser, which passes on the folder and both socket paths and drops root where
 * needed. The destructor stops sway before it deletes the folder, so clients should be finished by
 * then.
 */
#include "tests/platform_wayland/sway_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/child_process.h"

namespace wayland_test {
namespace {

constexpr uid_t kSessionUser = 65534;  // "nobody": sway will not run as root

bool RunningAsRoot() { return geteuid() == 0; }

// Returns an empty string on failure. mkdtemp writes the final name over the X's, hence the
// writable array. Under root the folder is handed to the session user, since mode 0700 would
// otherwise shut sway out.
std::string MakeRuntimeFolder() {
  char pattern[] = "/tmp/vellora-sway.XXXXXX";
  if (!mkdtemp(pattern)) return {};
  if (RunningAsRoot() && chown(pattern, kSessionUser, kSessionUser) != 0) return {};
  chmod(pattern, 0700);
  return pattern;
}

// The first socket of `folder` whose name starts with `prefix` and ends with `suffix`.
std::string FindEntry(const std::string& folder, const std::string& prefix, const std::string& suffix) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    // Wayland puts a lock file beside its socket, such as wayland-1.lock next to wayland-1. It has
    // the same prefix, so only the file type tells them apart.
    if (!entry.is_socket(error)) continue;
    const std::string name = entry.path().filename().string();
    // The size test comes first because the subtraction is unsigned and would wrap for a name
    // shorter than the suffix.
    if (name.rfind(prefix, 0) == 0 && name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      return entry.path().string();
    }
  }
  return {};
}

// Reads only binary PPM with 8-bit channels. Any other header, or a file cut short, gives a
// default image.
platform::desktop::XrgbImage ReadPpm(const std::string& path) {
  platform::desktop::XrgbImage image;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> image.width >> image.height >> maxValue;
  // Exactly one whitespace byte separates the header from the pixels. Skipping more could swallow
  // pixel bytes that happen to look like whitespace.
  in.get();
  if (!in || magic != "P6" || maxValue != 255 || image.width <= 0 || image.height <= 0) return {};
  std::vector<unsigned char> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  if (!in) return {};
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    // Packs three bytes into 0x00RRGGBB: D0, 20, 30 becomes 0x00D02030.
    image.pixels[i] = (static_cast<std::uint32_t>(rgb[i * 3]) << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
  }
  return image;
}

}  // namespace

// Gives the exit status, or -1 if the child was ended by a signal or had to be killed at the
// timeout. The child is reaped here, so its pid must not be used afterwards.
int WaitForExit(pid_t pid, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// On failure returns null and puts the reason in whyNot, which must not be null, so that the
// caller can skip its test.
std::unique_ptr<SwaySession> SwaySession::Start(int outputs, const std::string& config, std::string* whyNot) {
  for (const char* program : {"sway", "swaymsg", "grim"}) {
    if (testsupport::ProgramOnPath(program).empty()) {
      *whyNot = std::string(program) + " is not installed";
      return nullptr;
    }
  }
  if (RunningAsRoot() && testsupport::ProgramOnPath("setpriv").empty()) {
    *whyNot = "running as root without setpriv, and sway refuses to run as root";
    return nullptr;
  }
  const std::string folder = MakeRuntimeFolder();
  if (folder.empty()) {
    *whyNot = "no runtime folder could be made for sway";
    return nullptr;
  }
  const std::string configPath = folder + "/config";
  // The temporary stream closes at the end of this statement, so the config is complete on disk
  // before sway starts.
  std::ofstream(configPath) << "xwayland disable\n" << config;
  chmod(configPath.c_str(), 0644);
  if (RunningAsRoot()) chown(configPath.c_str(), kSessionUser, kSessionUser);
  // Made before sway is launched, so that each later early return runs the destructor and removes
  // the folder.
  std::unique_ptr<SwaySession> session(new SwaySession(folder));
  testsupport::ChildOptions options;
  const int log = open((folder + "/sway.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  options.output = log >= 0 ? log : testsupport::kNullStream;
  // Both socket paths are still empty here, so AsUser leaves out WAYLAND_DISPLAY and SWAYSOCK for
  // sway itself.
  const std::vector<std::string> argv = session->AsUser(
      {"sway", "-c", configPath},
      {"WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1",
       "WLR_HEADLESS_OUTPUTS=" + std::to_string(outputs)});
  const pid_t pid = testsupport::StartTiedChild(argv, options);
  if (log >= 0) close(log);
  if (pid < 0) {
    *whyNot = "sway could not be started";
    return nullptr;
  }
  // Set before waiting, because WaitForSockets polls this pid and the destructor needs it to stop
  // sway.
  session->pid_ = pid;
  if (!session->WaitForSockets()) {
    // The log must be read before returning, since destroying the session deletes it with the
    // folder.
    std::ifstream log(folder + "/sway.log");
    std::string line;
    std::string last;
    while (std::getline(log, line)) last = line;
    *whyNot = "sway did not come up (its last line: " + last + ")";
    return nullptr;
  }
  return session;
}

SwaySession::~SwaySession() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    if (WaitForExit(pid_, 5000) < 0) kill(pid_, SIGKILL);
  }
  std::error_code error;
  std::filesystem::remove_all(folder_, error);
}

// Builds the command from the outside in: setpriv if root, then env with its assignments, then the
// program. For {"swaymsg", "reload"} under root that is setpriv with its options, env -i, the
// variables, swaymsg, reload. The extra assignments come last, so they win over the earlier ones.
std::vector<std::string> SwaySession::AsUser(const std::vector<std::string>& argv,
                                             const std::vector<std::string>& extra) const {
  std::vector<std::string> full;
  if (RunningAsRoot()) {
    const std::string id = std::to_string(kSessionUser);
    full = {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"};
  }
  // env -i empties the inherited environment, so the display variables of a desktop the tests run
  // in don't reach sway or its clients.
  full.insert(full.end(), {"env", "-i", "PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + folder_,
                           "XDG_RUNTIME_DIR=" + folder_});
  // This is a full path rather than a bare name, and Wayland clients accept either.
  if (!socket_.empty()) full.push_back("WAYLAND_DISPLAY=" + socket_);
  if (!ipcSocket_.empty()) full.push_back("SWAYSOCK=" + ipcSocket_);
  full.insert(full.end(), extra.begin(), extra.end());
  full.insert(full.end(), argv.begin(), argv.end());
  return full;
}

// Both sockets are stored together or not at all, so a client never gets just one of them. Gives
// up after ten seconds.
bool SwaySession::WaitForSockets() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    // Ends the wait at once if sway quits, for example over a bad config, instead of using up the
    // full time.
    if (waitpid(pid_, &status, WNOHANG) == pid_) return false;  // sway ended
    const std::string display = FindEntry(folder_, "wayland-", "");
    const std::string ipc = FindEntry(folder_, "sway-ipc.", ".sock");
    if (!display.empty() && !ipc.empty()) {
      socket_ = display;
      ipcSocket_ = ipc;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A result of -1 covers a failed start, a timeout and death by signal alike.
int SwaySession::Run(const std::vector<std::string>& argv, const std::vector<std::string>& extra,
                     int timeoutMs) const {
  const pid_t pid = StartClient(argv, extra);
  return pid < 0 ? -1 : WaitForExit(pid, timeoutMs);
}

// Doesn't wait: the caller owns the returned pid and has to reap it, as Run does with WaitForExit.
pid_t SwaySession::StartClient(const std::vector<std::string>& argv, const std::vector<std::string>& extra) const {
  testsupport::ChildOptions options;
  options.output = testsupport::kNullStream;
  return testsupport::StartTiedChild(AsUser(argv, extra), options);
}

// swaymsg finds this sway through the SWAYSOCK that AsUser adds.
bool SwaySession::Command(const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv{"swaymsg"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return Run(argv) == 0;
}

// grim runs as the session user, so it writes into the folder that user owns. Each capture of an
// output overwrites the last one. A failure gives a default image, so check the size before
// reading pixels.
platform::desktop::XrgbImage SwaySession::Capture(const std::string& output) const {
  const std::string path = folder_ + "/capture-" + output + ".ppm";
  if (Run({"grim", "-t", "ppm", "-o", output, path}) != 0) return {};
  return ReadPpm(path);
}

}  // namespace wayland_test
