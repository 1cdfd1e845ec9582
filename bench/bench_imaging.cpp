// Loading a large photograph and fitting it to the screen, next to the usual command-line tools
// on the same files in the same run: djpeg's full and half-scale decodes and ImageMagick's resize
// of a busy 6000 x 4000 JPEG (quality 90, 4:2:0: noise and fine detail, as a photograph has),
// and ImageMagick's decode of the same picture as PNG. The summary at the end gives the ratios
// to the targets:
//   JPEG load-and-fit no slower than djpeg's full decode;
//   JPEG load-and-fit as a whole process (this program started again to load and fit the file
//   once) within 1.1 x djpeg -scale 1/2 (the same DCT reduction, both with libjpeg's default
//   DCT method), in wall and in CPU time, also measured taking turns with djpeg;
//   PNG load-and-fit within 1.2 x ImageMagick's decode.
// Options: --picture-dir=DIR keeps the generated pictures there (default: a temporary folder,
// removed at the end). VELLORA_BENCH_CONVERT names ImageMagick's convert.
#include <benchmark/benchmark.h>
#include <png.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/imaging/cximage.h"

// After our headers: libjpeg's TRUE and FALSE are macros.
#include <jpeglib.h>

extern char** environ;

namespace {

constexpr int kPictureWidth = 6000;
constexpr int kPictureHeight = 4000;
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

struct Files {
  std::filesystem::path folder;
  std::string jpeg;
  std::string png;
  std::string output;
  bool removeFolder = false;
};
Files g_files;

// Gradients and soft shapes under fine texture and sensor-like noise, as R, G, B rows: busy
// enough to compress to several bits a pixel, as photographs do.
std::vector<std::uint8_t> PhotographLikePixels() {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kPictureWidth) * kPictureHeight * 3);
  std::uint32_t state = 2024;
  for (int y = 0; y < kPictureHeight; ++y) {
    const double v = static_cast<double>(y) / kPictureHeight;
    for (int x = 0; x < kPictureWidth; ++x) {
      const double u = static_cast<double>(x) / kPictureWidth;
      const double shape = std::sin(9.0 * u + 4.0 * v) * std::cos(7.0 * v - 3.0 * u);
      const double texture = 22 * std::sin(0.7 * x + 0.3 * y) * std::sin(0.45 * y - 0.2 * x);
      const double base[3] = {90 + 110 * u + 30 * shape + texture, 60 + 150 * v - 20 * shape - texture,
                              140 + 70 * std::sin(5.0 * (u + v)) + 0.5 * texture};
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * kPictureWidth + x) * 3];
      for (int c = 0; c < 3; ++c) {
        state = state * 1664525u + 1013904223u;
        const int noise = static_cast<int>(state >> 26) - 32;
        p[c] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(base[c]) + noise, 0, 255));
      }
    }
  }
  return rgb;
}

bool WriteJpeg(const std::string& path, const std::vector<std::uint8_t>& rgb) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = kPictureWidth;
  cinfo.image_height = kPictureHeight;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);  // the defaults sample colour 4:2:0
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<std::uint8_t*>(&rgb[static_cast<std::size_t>(cinfo.next_scanline) * kPictureWidth * 3]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(file) == 0;
}

bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgb) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, kPictureWidth, kPictureHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kPictureHeight; ++y) {
    png_write_row(png, &rgb[static_cast<std::size_t>(y) * kPictureWidth * 3]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

// The size that fits the screen with the picture's proportions.
std::pair<long, long> FitToScreen(long width, long height) {
  if (static_cast<double>(width) / height > static_cast<double>(kScreenWidth) / kScreenHeight) {
    return {kScreenWidth, kScreenWidth * height / width};
  }
  return {kScreenHeight * width / height, kScreenHeight};
}

// Runs a command to its end; its CPU time (user and system, seconds) goes to *cpuSeconds.
bool RunCommand(const std::vector<std::string>& arguments, double* cpuSeconds = nullptr) {
  std::vector<char*> argv;
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return false;
  if (cpuSeconds) {
    *cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ConvertProgram() {
  if (const char* chosen = std::getenv("VELLORA_BENCH_CONVERT")) return chosen;
  // ImageMagick's own program, not whatever else may stand first on the search path.
  return std::filesystem::exists("/usr/bin/convert") ? "/usr/bin/convert" : "convert";
}

void LoadAndFit(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    CxImage image(path.c_str());
    if (!image.IsValid()) {
      state.SkipWithError(image.GetLastError());
      return;
    }
    const auto [width, height] = FitToScreen(image.GetWidth(), image.GetHeight());
    if (!image.Resample(width, height)) {
      state.SkipWithError(image.GetLastError());
      return;
    }
    benchmark::DoNotOptimize(image.GetWidth());
  }
}

double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs a command per iteration; the counter cpu_ms is its CPU time (user and system).
void Command(benchmark::State& state, const std::vector<std::string>& arguments) {
  const double cpuBefore = ChildrenCpuSeconds();
  for (auto _ : state) {
    if (!RunCommand(arguments)) {
      state.SkipWithError(("failed: " + arguments[0]).c_str());
      return;
    }
  }
  state.counters["cpu_ms"] = (ChildrenCpuSeconds() - cpuBefore) * 1e3 / static_cast<double>(state.iterations());
}

std::string g_self;

// The child of BM_JpegLoadAndFitProcess: what the wallpaper does with a picture too large for
// the screen, once.
int LoadAndFitOnce(const char* path) {
  CxImage image(path);
  if (!image.IsValid()) return 1;
  const auto [width, height] = FitToScreen(image.GetWidth(), image.GetHeight());
  return image.Resample(width, height) ? 0 : 1;
}

void BM_JpegLoadAndFit(benchmark::State& state) { LoadAndFit(state, g_files.jpeg); }
void BM_DjpegFullDecode(benchmark::State& state) {
  Command(state, {"djpeg", "-outfile", "/dev/null", g_files.jpeg});
}
void BM_JpegLoadAndFitProcess(benchmark::State& state) { Command(state, {g_self, "--load-and-fit", g_files.jpeg}); }
void BM_DjpegHalfScale(benchmark::State& state) {
  Command(state, {"djpeg", "-scale", "1/2", "-outfile", "/dev/null", g_files.jpeg});
}
void BM_ImageMagickJpegResize(benchmark::State& state) {
  Command(state, {ConvertProgram(), g_files.jpeg, "-resize", "1920x1080", g_files.output});
}
void BM_ImageMagickJpegResizeToldTheSize(benchmark::State& state) {
  Command(state, {ConvertProgram(), "-define", "jpeg:size=1920x1080", g_files.jpeg, "-resize", "1920x1080",
                  g_files.output});
}
// The load-and-fit process and djpeg -scale 1/2, taking turns within each iteration (who goes
// first alternates), so that both see the same machine: the counters are each one's median CPU
// time over the iterations, and their ratio.
void BM_JpegProcessBesideDjpeg(benchmark::State& state) {
  const std::vector<std::string> ours = {g_self, "--load-and-fit", g_files.jpeg};
  const std::vector<std::string> djpeg = {"djpeg", "-scale", "1/2", "-outfile", "/dev/null", g_files.jpeg};
  std::vector<double> oursCpu, djpegCpu;
  bool oursFirst = true;
  for (auto _ : state) {
    double a = 0, b = 0;
    const bool ran = oursFirst ? RunCommand(ours, &a) && RunCommand(djpeg, &b)
                               : RunCommand(djpeg, &b) && RunCommand(ours, &a);
    if (!ran) {
      state.SkipWithError("a command failed");
      return;
    }
    oursCpu.push_back(a * 1e3);
    djpegCpu.push_back(b * 1e3);
    oursFirst = !oursFirst;
  }
  auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  };
  state.counters["ours_cpu_ms"] = median(oursCpu);
  state.counters["djpeg_cpu_ms"] = median(djpegCpu);
  state.counters["ratio"] = median(oursCpu) / median(djpegCpu);
}

void BM_PngLoadAndFit(benchmark::State& state) { LoadAndFit(state, g_files.png); }
void BM_ImageMagickPngDecode(benchmark::State& state) { Command(state, {ConvertProgram(), g_files.png, "null:"}); }

void Register() {
  auto add = [](const char* name, void (*fn)(benchmark::State&)) {
    benchmark::RegisterBenchmark(name, fn)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  };
  add("BM_JpegLoadAndFit", BM_JpegLoadAndFit);
  add("BM_DjpegFullDecode", BM_DjpegFullDecode);
  add("BM_JpegLoadAndFitProcess", BM_JpegLoadAndFitProcess);
  add("BM_DjpegHalfScale", BM_DjpegHalfScale);
  benchmark::RegisterBenchmark("BM_JpegProcessBesideDjpeg", BM_JpegProcessBesideDjpeg)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(20)
      ->Repetitions(3)
      ->ReportAggregatesOnly(true);
  add("BM_ImageMagickJpegResize", BM_ImageMagickJpegResize);
  add("BM_ImageMagickJpegResizeToldTheSize", BM_ImageMagickJpegResizeToldTheSize);
  add("BM_PngLoadAndFit", BM_PngLoadAndFit);
  add("BM_ImageMagickPngDecode", BM_ImageMagickPngDecode);
}

// Keeps each benchmark's median wall time (ms) for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred) {
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        for (const auto& [name, counter] : run.counters) {
          medians[run.run_name.function_name + " " + name] = counter.value;
        }
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

void PrintRatio(const SummaryReporter& reporter, const char* ours, const char* reference, double limit,
                const char* what) {
  const auto a = reporter.medians.find(ours), b = reporter.medians.find(reference);
  if (a == reporter.medians.end() || b == reporter.medians.end()) {
    std::printf("%-52s not measured\n", what);
    return;
  }
  const double ratio = a->second / b->second;
  std::printf("%-52s %8.1f ms / %8.1f ms = %.2f (target <= %.2f: %s)\n", what, a->second, b->second, ratio, limit,
              ratio <= limit ? "met" : "MISSED");
}

bool PreparePictures(const char* folder) {
  if (folder) {
    g_files.folder = folder;
    std::filesystem::create_directories(g_files.folder);
  } else {
    char pattern[] = "/tmp/vellora-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return false;
    g_files.folder = pattern;
    g_files.removeFolder = true;
  }
  g_files.jpeg = (g_files.folder / "photograph.jpg").string();
  g_files.png = (g_files.folder / "photograph.png").string();
  g_files.output = (g_files.folder / "fitted.ppm").string();
  if (std::filesystem::exists(g_files.jpeg) && std::filesystem::exists(g_files.png)) return true;
  std::fprintf(stderr, "Generating the %d x %d pictures in %s ...\n", kPictureWidth, kPictureHeight,
               g_files.folder.c_str());
  const auto rgb = PhotographLikePixels();
  return WriteJpeg(g_files.jpeg, rgb) && WritePng(g_files.png, rgb);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--load-and-fit") == 0) return LoadAndFitOnce(argv[2]);
  g_self = std::filesystem::read_symlink("/proc/self/exe").string();
  const char* folder = nullptr;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--picture-dir=", 14) == 0) {
      folder = argv[i] + 14;
    } else {
      rest.push_back(argv[i]);
    }
  }
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  if (!PreparePictures(folder)) {
    std::fprintf(stderr, "cannot write the pictures\n");
    return 1;
  }
  std::fprintf(stderr, "JPEG %ju bytes, PNG %ju bytes\n", static_cast<std::uintmax_t>(std::filesystem::file_size(g_files.jpeg)),
               static_cast<std::uintmax_t>(std::filesystem::file_size(g_files.png)));
  Register();
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nMedians, this run:\n");
  PrintRatio(reporter, "BM_JpegLoadAndFit", "BM_DjpegFullDecode", 1.0, "JPEG load-and-fit / djpeg full decode");
  PrintRatio(reporter, "BM_JpegLoadAndFitProcess", "BM_DjpegHalfScale", 1.1,
             "JPEG load-and-fit process / djpeg -scale 1/2 (wall)");
  PrintRatio(reporter, "BM_JpegLoadAndFitProcess cpu_ms", "BM_DjpegHalfScale cpu_ms", 1.1,
             "JPEG load-and-fit process / djpeg -scale 1/2 (CPU)");
  PrintRatio(reporter, "BM_JpegProcessBesideDjpeg ours_cpu_ms", "BM_JpegProcessBesideDjpeg djpeg_cpu_ms", 1.1,
             "the same, taking turns (CPU)");
  PrintRatio(reporter, "BM_JpegLoadAndFit", "BM_ImageMagickJpegResize", 1.0, "JPEG load-and-fit / ImageMagick resize");
  PrintRatio(reporter, "BM_PngLoadAndFit", "BM_ImageMagickPngDecode", 1.2, "PNG load-and-fit / ImageMagick decode");
  benchmark::Shutdown();
  if (g_files.removeFolder) std::filesystem::remove_all(g_files.folder);
  return 0;
}
