// Rebuilding the picture list from a large tree: 100 000 empty picture files in nested
// folders under /tmp, listed By Name and in Random order. The tree is removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>

#include "settings/settings.h"
#include "engine/picture_list.h"

namespace {

constexpr int kTopFolders = 20;
constexpr int kSubfolders = 10;
constexpr int kFilesPerSubfolder = 490;
constexpr int kFilesPerTopFolder = 100;  // 20 * (10 * 490 + 100) = 100 000 files
const char* const kExtensions[] = {".jpg", ".PNG", ".gif", ".bmp"};

std::string g_root;

void AddEmptyFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  if (fd >= 0) ::close(fd);
}

// Every folder also holds one text file that the walk passes over.
void BuildTree() {
  char pattern[] = "/tmp/vellora-bench-scan-XXXXXX";
  g_root = ::mkdtemp(pattern);
  ::setenv("XDG_CONFIG_HOME", (g_root + "/config").c_str(), 1);  // the stored index stays here
  const std::string pictures = g_root + "/pictures/";
  int made = 0;
  for (int top = 0; top < kTopFolders; ++top) {
    const std::string topFolder = pictures + "album " + std::to_string(top) + "/";
    std::filesystem::create_directories(topFolder);
    AddEmptyFile(topFolder + "notes.txt");
    for (int f = 0; f < kFilesPerTopFolder; ++f, ++made) {
      AddEmptyFile(topFolder + "cover " + std::to_string(f) + kExtensions[made % 4]);
    }
    for (int sub = 0; sub < kSubfolders; ++sub) {
      const std::string subFolder = topFolder + "roll " + std::to_string(sub) + "/";
      std::filesystem::create_directories(subFolder);
      AddEmptyFile(subFolder + "notes.txt");
      for (int f = 0; f < kFilesPerSubfolder; ++f, ++made) {
        AddEmptyFile(subFolder + "IMG_" + std::to_string(f) + kExtensions[made % 4]);
      }
    }
  }
}

void ScanWithOrder(benchmark::State& state, int order) {
  CSettings settings;
  settings.order = order;
  CPictureList list(settings);
  const std::string folder = g_root + "/pictures";
  for (auto _ : state) {
    if (!list.ScanFolder(folder.c_str())) state.SkipWithError("nothing found");
  }
  state.counters["pictures"] = static_cast<double>(list.PictureCount());
}

void BM_ScanFolderByName(benchmark::State& state) { ScanWithOrder(state, 0); }
void BM_ScanFolderRandom(benchmark::State& state) { ScanWithOrder(state, 1); }

BENCHMARK(BM_ScanFolderByName)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ScanFolderRandom)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  BuildTree();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (::chdir("/") != 0) std::perror("chdir");
  std::error_code ignored;
  std::filesystem::remove_all(g_root, ignored);
  return 0;
}
