// Memory of a running show across display changes on X11: the real `vellora` program on the
// display of $DISPLAY (at least 1920 x 1080), a picture every second with every transition
// effect, and the screen switched between 1920 x 1080 and 1280 x 800 (xrandr) every 20 seconds.
// Once a second it samples the show's resident memory and the pixmap bytes the X server holds
// for all its clients (the X-Resource extension: the show's retained pixmaps belong to holder
// connections that have closed, so they are counted over every client). After the warm-up it
// prints the slope of both, by least squares over every sample and over one sample per cycle of
// two mode changes (taken at the same point of each cycle, just before the switch back to
// 1920 x 1080), in MB per hour. Not run by CI.
//   tools/with_xvfb.sh ./build/bench/bench_x11_soak [--minutes 30] [--warmup-minutes 3]
//        [--mode-every 20] [--picom] [--pictures DIR]
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  double minutes = 30;
  double warmupMinutes = 3;
  int modeEverySeconds = 20;
  bool picom = false;
  std::string pictures;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--minutes" && hasValue) {
      options.minutes = std::atof(argv[++i]);
    } else if (arg == "--warmup-minutes" && hasValue) {
      options.warmupMinutes = std::atof(argv[++i]);
    } else if (arg == "--mode-every" && hasValue) {
      options.modeEverySeconds = std::atoi(argv[++i]);
    } else if (arg == "--picom") {
      options.picom = true;
    } else if (arg == "--pictures" && hasValue) {
      options.pictures = argv[++i];
    } else {
      return false;
    }
  }
  return options.minutes > 0 && options.warmupMinutes >= 0 && options.warmupMinutes < options.minutes &&
         options.modeEverySeconds > 0;
}

// Starts a program with extra environment entries; its output goes to `log` (or nowhere).
pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& log = "/dev/null") {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  for (const std::string& entry : environment) putenv(strdup(entry.c_str()));
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (out >= 0) {
    dup2(out, 1);
    dup2(out, 2);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

int Run(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {}) {
  const pid_t pid = Start(argv, environment);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// A 24-bit BMP of smooth colours (different in every picture, so no two frames are alike).
void WriteBmp(const fs::path& path, int width, int height, int seed) {
  const int rowBytes = (width * 3 + 3) & ~3;
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(rowBytes) * height;
  std::vector<unsigned char> file(54 + dataBytes, 0);
  auto put32 = [&](int at, std::uint32_t v) {
    for (int b = 0; b < 4; ++b) file[at + b] = static_cast<unsigned char>(v >> (8 * b));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, 54 + dataBytes);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  file[26] = 1;
  file[28] = 24;
  put32(34, dataBytes);
  for (int y = 0; y < height; ++y) {
    unsigned char* row = file.data() + 54 + static_cast<std::size_t>(y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      row[x * 3 + 0] = static_cast<unsigned char>((x * 255 / width + seed * 60) & 0xFF);
      row[x * 3 + 1] = static_cast<unsigned char>((y * 255 / height + seed * 90) & 0xFF);
      row[x * 3 + 2] = static_cast<unsigned char>(((x + y) * 128 / (width + height) + seed * 40) & 0xFF);
    }
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                              static_cast<std::streamsize>(file.size()));
}

// Every transition effect ticked, as the settings store keeps the list: 40 words, 1 to 36 first.
std::string AllTransitionsHex() {
  std::string hex;
  char byte[3];
  for (int word = 0; word < 40; ++word) {
    const std::uint32_t value = word < 36 ? static_cast<std::uint32_t>(word + 1) : 0;
    for (int b = 0; b < 4; ++b) {
      std::snprintf(byte, sizeof byte, "%02x", (value >> (8 * b)) & 0xFF);
      hex += byte;
    }
  }
  return hex;
}

double ResidentMegabytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return -1;
}

// The pixmap bytes the server holds, summed over every client (closed retained ones included).
double ServerPixmapMegabytes(Display* display) {
  int count = 0;
  XResClient* clients = nullptr;
  if (!XResQueryClients(display, &count, &clients)) return -1;
  double bytes = 0;
  for (int i = 0; i < count; ++i) {
    unsigned long clientBytes = 0;
    if (XResQueryClientPixmapBytes(display, clients[i].resource_base, &clientBytes)) bytes += clientBytes;
  }
  XFree(clients);
  return bytes / (1024.0 * 1024.0);
}

// A client can leave between the list and the question about it: its error is no fault.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

struct Sample {
  double seconds;
  double resident;
  double pixmaps;
};

// Least-squares slope in MB per hour, with its standard error.
struct Slope {
  double perHour = 0;
  double error = 0;
};
Slope FitSlope(const std::vector<double>& seconds, const std::vector<double>& values) {
  const std::size_t n = seconds.size();
  if (n < 3) return {};
  double mx = 0, my = 0;
  for (std::size_t i = 0; i < n; ++i) {
    mx += seconds[i];
    my += values[i];
  }
  mx /= n;
  my /= n;
  double sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sxx += (seconds[i] - mx) * (seconds[i] - mx);
    sxy += (seconds[i] - mx) * (values[i] - my);
  }
  const double slope = sxy / sxx;
  double residual = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double r = values[i] - (my + slope * (seconds[i] - mx));
    residual += r * r;
  }
  const double error = std::sqrt(residual / static_cast<double>(n - 2) / sxx);
  return Slope{slope * 3600, error * 3600};
}

void Report(const char* what, const std::vector<Sample>& samples, double Sample::*field) {
  std::vector<double> seconds, values;
  double low = 1e18, high = -1e18;
  for (const Sample& s : samples) {
    seconds.push_back(s.seconds);
    values.push_back(s.*field);
    low = std::min(low, s.*field);
    high = std::max(high, s.*field);
  }
  const Slope slope = FitSlope(seconds, values);
  std::printf("  %-34s %3zu samples, %7.1f to %7.1f MB, slope %+8.2f MB/h (standard error %.2f)\n", what,
              samples.size(), low, high, slope.perHour, slope.error);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: bench_x11_soak [--minutes M] [--warmup-minutes W] [--mode-every S] [--picom] "
                 "[--pictures DIR]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "bench_x11_soak: no X display (run it under tools/with_xvfb.sh)\n");
    return 1;
  }
  XSetErrorHandler(IgnoreError);
  int eventBase = 0, errorBase = 0;
  if (!XResQueryExtension(display, &eventBase, &errorBase)) {
    std::fprintf(stderr, "bench_x11_soak: the server has no X-Resource extension\n");
    return 1;
  }
  const fs::path build = fs::canonical("/proc/self/exe").parent_path().parent_path();
  const std::string vellora = (build / "vellora").string();
  const std::string ctl = (build / "ctl" / "vellora-ctl").string();

  // A private session: settings, runtime folder and pictures of its own.
  char pattern[] = "/tmp/vellora-soak-XXXXXX";
  const fs::path base = mkdtemp(pattern);
  const fs::path home = base / "home", runtime = base / "runtime";
  fs::create_directories(home);
  fs::create_directories(runtime);
  chmod(runtime.c_str(), 0700);
  fs::path pictures = options.pictures;
  if (pictures.empty()) {
    pictures = base / "pictures";
    fs::create_directories(pictures);
    // One of the screen's size, one smaller, one larger than either mode (it pans), one tall.
    WriteBmp(pictures / "a.bmp", 1920, 1080, 0);
    WriteBmp(pictures / "b.bmp", 1024, 640, 1);
    WriteBmp(pictures / "c.bmp", 2400, 1500, 2);
    WriteBmp(pictures / "d.bmp", 900, 1300, 3);
  }
  const std::vector<std::string> session{"HOME=" + home.string(), "XDG_RUNTIME_DIR=" + runtime.string(),
                                         "VELLORA_DESKTOP=x11"};
  const std::vector<std::vector<std::string>> settings{
      {"Path of Wallpaper", pictures.string()}, {"Interval", "1"}, {"Time", "0"}, {"Options", "5"},
      {"CountOfTransitionTypes", "36"},          {"TransitionTypes", AllTransitionsHex()}};
  for (const auto& setting : settings) {
    if (Run({ctl, "set", setting[0], setting[1]}, session) != 0) {
      std::fprintf(stderr, "bench_x11_soak: vellora-ctl could not set \"%s\"\n", setting[0].c_str());
      return 1;
    }
  }
  Run({"xrandr", "--newmode", "1280x800_soak", "50", "1280", "1290", "1300", "1310", "800", "810", "820", "830"});
  Run({"xrandr", "--addmode", "screen", "1280x800_soak"});
  const char* modes[] = {"1280x800_soak", "1920x1080"};
  if (Run({"xrandr", "--output", "screen", "--mode", "1920x1080"}) != 0) {
    std::fprintf(stderr, "bench_x11_soak: the display cannot be set to 1920x1080\n");
    return 1;
  }

  pid_t picom = -1;
  if (options.picom) {
    picom = Start({"picom", "--config", "/dev/null", "--backend", "xrender", "--no-vsync"}, {});
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  const std::string log = (base / "vellora.log").string();
  const pid_t show = Start({vellora}, session, log);
  std::printf("bench_x11_soak: %.1f minutes (warm-up %.1f), a picture a second with all 36 effects, the mode "
              "switched every %d s%s; the show's output in %s\n",
              options.minutes, options.warmupMinutes, options.modeEverySeconds, options.picom ? ", under picom" : "",
              log.c_str());
  std::fflush(stdout);

  std::vector<Sample> warm, perCycle;
  const auto started = Clock::now();
  const double total = options.minutes * 60, warmup = options.warmupMinutes * 60;
  int changes = 0;
  for (int second = 1; second <= static_cast<int>(total); ++second) {
    std::this_thread::sleep_until(started + std::chrono::seconds(second));
    int status = 0;
    if (waitpid(show, &status, WNOHANG) == show) {
      std::fprintf(stderr, "bench_x11_soak: the show ended early (see %s)\n", log.c_str());
      return 1;
    }
    const Sample sample{static_cast<double>(second), ResidentMegabytes(show), ServerPixmapMegabytes(display)};
    if (second >= warmup) warm.push_back(sample);
    // The same point of every cycle: the second before the switch back to the first mode.
    const bool cycleEnd = (second + 1) % (2 * options.modeEverySeconds) == 0;
    if (second >= warmup && cycleEnd) perCycle.push_back(sample);
    if (second % 10 == 0) {
      std::printf("%5d s  resident %7.1f MB  server pixmaps %6.1f MB  mode changes %d\n", second, sample.resident,
                  sample.pixmaps, changes);
      std::fflush(stdout);
    }
    if (second % options.modeEverySeconds == 0) {
      Run({"xrandr", "--output", "screen", "--mode", modes[changes % 2]});
      ++changes;
    }
  }
  // How much the show did: its status (pictures, frames presented) as vellora-ctl reports it.
  std::string environment;
  for (const std::string& entry : session) environment += entry + " ";
  if (FILE* status = popen((environment + ctl + " status 2>&1").c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, status)) {
      if (std::strstr(line, "picture") || std::strstr(line, "frames")) std::printf("  status: %s", line);
    }
    pclose(status);
  }
  Stop(show);
  Stop(picom);
  Run({"xrandr", "--output", "screen", "--mode", "1920x1080"});
  XCloseDisplay(display);

  std::printf("after the warm-up (least squares; one sample per second, and one per cycle of two changes):\n");
  Report("resident memory, every second", warm, &Sample::resident);
  Report("resident memory, once a cycle", perCycle, &Sample::resident);
  Report("server pixmaps, every second", warm, &Sample::pixmaps);
  Report("server pixmaps, once a cycle", perCycle, &Sample::pixmaps);
  fs::remove_all(base);
  return 0;
}
