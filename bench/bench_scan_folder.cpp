// Rebuilding the picture list from large trees: 10 000, 100 000 and 1 000 000 empty picture
// files in nested folders under /tmp, listed By Name and in Random order. Each tree is made at
// its first use and removed at the end. The scan should grow in proportion to the count.
// Options: --sizes=10000,100000 limits the trees made (default: all three); --trees=DIR makes
// the trees in DIR and keeps them for the next run (the scans then read a warm folder cache
// at once).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <stdlib.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "engine/picture_list.h"

namespace {

constexpr int kTopFolders = 20;
constexpr int kSubfolders = 10;
const char* const kExtensions[] = {".jpg", ".PNG", ".gif", ".bmp"};

std::string g_root;
std::map<long, std::string> g_trees;  // file count -> picture folder

void AddEmptyFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  if (fd >= 0) ::close(fd);
}

// `count` picture files: a tenth of a percent in each top folder, the rest spread over its
// subfolders. Every folder also holds one text file that the walk passes over.
const std::string& TreeOf(long count) {
  auto found = g_trees.find(count);
  if (found != g_trees.end()) return found->second;
  const std::string pictures = g_root + "/pictures-" + std::to_string(count) + "/";
  const std::string complete = g_root + "/complete-" + std::to_string(count);
  if (std::filesystem::exists(complete)) return g_trees[count] = pictures;
  const long perTop = count / 1000;
  const long perSubfolder = (count / kTopFolders - perTop) / kSubfolders;
  long made = 0;
  for (int top = 0; top < kTopFolders; ++top) {
    const std::string topFolder = pictures + "album " + std::to_string(top) + "/";
    std::filesystem::create_directories(topFolder);
    AddEmptyFile(topFolder + "notes.txt");
    for (long f = 0; f < perTop; ++f, ++made) {
      AddEmptyFile(topFolder + "cover " + std::to_string(f) + kExtensions[made % 4]);
    }
    for (int sub = 0; sub < kSubfolders; ++sub) {
      const std::string subFolder = topFolder + "roll " + std::to_string(sub) + "/";
      std::filesystem::create_directories(subFolder);
      AddEmptyFile(subFolder + "notes.txt");
      for (long f = 0; f < perSubfolder; ++f, ++made) {
        AddEmptyFile(subFolder + "IMG_" + std::to_string(f) + kExtensions[made % 4]);
      }
    }
  }
  AddEmptyFile(complete);
  return g_trees[count] = pictures;
}

void BM_ScanFolder(benchmark::State& state) {
  CSettings settings;
  settings.order = static_cast<int>(state.range(0));
  const std::string folder = TreeOf(state.range(1));
  CPictureList list(settings);
  rusage before{}, after{};
  getrusage(RUSAGE_THREAD, &before);
  for (auto _ : state) {
    if (!list.ScanFolder(folder.c_str())) state.SkipWithError("nothing found");
  }
  getrusage(RUSAGE_THREAD, &after);
  auto ms = [](const timeval& from, const timeval& to) {
    return (static_cast<double>(to.tv_sec - from.tv_sec) * 1e6 + static_cast<double>(to.tv_usec - from.tv_usec)) / 1e3;
  };
  // CPU split into the program's own work and the file system's (reading the folders).
  state.counters["user_ms"] = ms(before.ru_utime, after.ru_utime) / static_cast<double>(state.iterations());
  state.counters["system_ms"] = ms(before.ru_stime, after.ru_stime) / static_cast<double>(state.iterations());
  state.counters["pictures"] = static_cast<double>(list.PictureCount());
  state.SetLabel(settings.order == 0 ? "By Name" : "Random");
}

// The value of --name=VALUE, taken out of the arguments; empty when absent.
std::string TakeOption(int& argc, char** argv, const char* name) {
  const std::size_t length = std::strlen(name);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], name, length) != 0) continue;
    std::string value = argv[i] + length;
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    return value;
  }
  return {};
}

std::vector<long> Sizes(int& argc, char** argv) {
  std::vector<long> sizes = {10000, 100000, 1000000};
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--sizes=", 8) != 0) continue;
    sizes.clear();
    std::stringstream list(argv[i] + 8);
    for (std::string item; std::getline(list, item, ',');) sizes.push_back(std::stol(item));
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    break;
  }
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  const std::string kept = TakeOption(argc, argv, "--trees=");
  if (kept.empty()) {
    char pattern[] = "/tmp/vellora-bench-scan-XXXXXX";
    g_root = ::mkdtemp(pattern);
  } else {
    g_root = kept;
    std::filesystem::create_directories(g_root);
  }
  ::setenv("XDG_CONFIG_HOME", (g_root + "/config").c_str(), 1);  // the stored index stays here
  for (long size : Sizes(argc, argv)) {
    for (int order : {0, 1}) {
      benchmark::RegisterBenchmark("BM_ScanFolder", BM_ScanFolder)
          ->Args({order, size})
          ->Unit(benchmark::kMillisecond)
          ->Iterations(size >= 1000000 ? 2 : 5);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (::chdir("/") != 0) std::perror("chdir");
  std::error_code ignored;
  if (kept.empty()) std::filesystem::remove_all(g_root, ignored);
  return 0;
}
