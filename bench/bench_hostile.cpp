// Peak memory and CPU of decoding each hostile file, each in a process of its own, the way the
// wallpaper loads a picture: "fit" resamples it to fit 1920 x 1080, "full" decodes it at its
// own size. The files are made at run time in a temporary folder, removed at the end.
// Usage: bench_hostile [--keep=DIR]   (DIR: make the files there and keep them)
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/imaging/cximage.h"

// The generator is shared with the hostile-folder test.
#include "../tests/platform_imaging/fixture_encoders.cpp"
#include "../tests/platform_imaging/hostile_pictures.cpp"

extern char** environ;

namespace {

constexpr long kScreenWidth = 1920;
constexpr long kScreenHeight = 1080;
// A child that uses no CPU for this long is blocked; one that computes gets the longer limit.
constexpr int kBlockedSeconds = 15;
constexpr int kChildSeconds = 150;

// CPU seconds the child has used so far.
double ChildCpuSeconds(pid_t child) {
  std::FILE* stat = std::fopen(("/proc/" + std::to_string(child) + "/stat").c_str(), "r");
  if (!stat) return 0;
  char text[1024] = "";
  const std::size_t n = std::fread(text, 1, sizeof text - 1, stat);
  std::fclose(stat);
  text[n] = '\0';
  const char* after = std::strrchr(text, ')');
  unsigned long user = 0, system = 0;
  if (!after || std::sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2) return 0;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The child: decode one file; the exit status says whether a picture came out.
int DecodeOne(const char* path, const char* mode) {
  CxImage image;
  if (!image.Load(path)) {
    std::fprintf(stderr, "  load: %s\n", image.GetLastError());
    return 2;
  }
  const long width = image.GetWidth(), height = image.GetHeight();
  if (std::strcmp(mode, "fit") == 0 && (width > kScreenWidth || height > kScreenHeight)) {
    long w = kScreenWidth, h = kScreenWidth * height / width;
    if (h > kScreenHeight) w = kScreenHeight * width / height, h = kScreenHeight;
    if (!image.Resample(std::max(w, 1L), std::max(h, 1L))) {
      std::fprintf(stderr, "  resample: %s\n", image.GetLastError());
      return 3;
    }
  }
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 1, 1);
  SelectObject(dc, bitmap);
  const bool drawn = image.Draw(dc, 0, 0);
  if (!drawn) std::fprintf(stderr, "  draw: %s\n", image.GetLastError());
  DeleteObject(bitmap);
  DeleteDC(dc);
  return drawn ? 0 : 4;
}

struct Outcome {
  bool shown = false;
  bool killed = false;
  long peakKib = 0;
  double cpuSeconds = 0;
  double wallSeconds = 0;
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

Outcome Measure(const std::string& self, const std::string& path, const char* mode) {
  std::vector<std::string> arguments = {self, "--decode", path, mode};
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  Outcome outcome;
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return outcome;
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = wait4(child, &status, WNOHANG, &usage);
    if (done == child) break;
    const auto waited = std::chrono::steady_clock::now() - start;
    const bool blocked = waited > std::chrono::seconds(kBlockedSeconds) && ChildCpuSeconds(child) < 0.05;
    if (blocked || waited > std::chrono::seconds(kChildSeconds)) {
      kill(child, SIGKILL);
      wait4(child, &status, 0, &usage);
      outcome.killed = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  outcome.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.shown = !outcome.killed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  outcome.peakKib = usage.ru_maxrss;
  outcome.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--decode") == 0) return DecodeOne(argv[2], argv[3]);
  std::string folder;
  bool keep = false;
  if (argc == 2 && std::strncmp(argv[1], "--keep=", 7) == 0) {
    folder = std::string(argv[1] + 7) + "/";
    keep = true;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  } else {
    char pattern[] = "/tmp/vellora-bench-hostile-XXXXXX";
    folder = std::string(::mkdtemp(pattern)) + "/";
  }
  std::vector<hostile_pictures::HostileFile> files = hostile_pictures::WriteHostileFolder(folder);
  files.push_back({hostile_pictures::kGoodPictureName, "good 64x48 JPEG"});
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  std::printf("%-46s %-5s %-8s %10s %9s %9s\n", "file", "mode", "result", "peak MiB", "CPU s", "wall s");
  for (const auto& file : files) {
    for (const char* mode : {"fit", "full"}) {
      const Outcome o = Measure(self, folder + file.name, mode);
      std::printf("%-46s %-5s %-8s %10.1f %9.3f %9.3f\n", file.kind.c_str(), mode,
                  o.killed ? "KILLED" : (o.shown ? "shown" : "skipped"), o.peakKib / 1024.0, o.cpuSeconds,
                  o.wallSeconds);
      std::fflush(stdout);
    }
  }
  if (!keep) std::filesystem::remove_all(folder);
  return 0;
}
