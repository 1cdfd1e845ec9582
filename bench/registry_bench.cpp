// Cost of the registry: reading a hive file (in proportion to its size, however its keys
// are shaped), a value query (which checks that the file did not change) and a value write
// (locked, flushed to disk). Runs in a private configuration folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/registry/hive_text.h"
#include "platform/registry/registry.h"

namespace {

// Cycles through three value kinds by i % 3, so the parser meets dword, string and hex data in
// near equal shares: 16 values give 6 dwords, 5 strings and 5 hex lines.
std::string SettingsFile(int values) {
  std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\Corvane\\Vellora]\n";
  for (int i = 0; i < values; ++i) {
    text += "\"Value " + std::to_string(i) + "\"=";
    text += i % 3 == 0 ? "dword:0000000a\n" : i % 3 == 1 ? "\"C:\\\\Pictures\\\\x\"\n" : "hex:01,02,03,04,05,06\n";
  }
  return text;
}

// One key `depth` levels down, with as many values as levels.
std::string DeepKeyFile(int depth) {
  // Only the deepest key gets a header line: depth 3 gives [HKEY_CURRENT_USER\k\k\k] with v0 to v2
  // beneath it, so the text grows in proportion to the depth.
  std::string path = "HKEY_CURRENT_USER";
  for (int i = 0; i < depth; ++i) path += "\\k";
  std::string text = "REGEDIT4\n[" + path + "]\n";
  for (int i = 0; i < depth; ++i) text += "\"v" + std::to_string(i) + "\"=dword:1\n";
  return text;
}

// The callers build the text before the timed loop, so only parsing is measured.
void ParseBenchmark(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto parsed = platform::registry::ParseHive(text, "HKEY_CURRENT_USER");
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  // N is the text's length in bytes, not the benchmark's argument, so the linear fit is against
  // file size and the two shapes can be compared.
  state.SetComplexityN(static_cast<int64_t>(text.size()));
}

void BM_ParseSettingsFile(benchmark::State& state) { ParseBenchmark(state, SettingsFile(static_cast<int>(state.range(0)))); }
// Runs with 16, 64, 512, 4096 and 8192 values.
BENCHMARK(BM_ParseSettingsFile)->RangeMultiplier(8)->Range(16, 8192)->Complexity(benchmark::oN);

void BM_ParseDeepKey(benchmark::State& state) { ParseBenchmark(state, DeepKeyFile(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_ParseDeepKey)->RangeMultiplier(8)->Range(16, 8192)->Complexity(benchmark::oN);

// Must be constructed before the first registry call of a benchmark. Being a local there, it
// removes the folder only after RegCloseKey has run.
class PrivateConfig {
 public:
  PrivateConfig() {
    char pattern[] = "/tmp/vellora-bench-XXXXXX";
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array.
    directory_ = ::mkdtemp(pattern);
    ::setenv("XDG_CONFIG_HOME", directory_.c_str(), 1);
  }
  ~PrivateConfig() { std::filesystem::remove_all(directory_); }

 private:
  std::string directory_;
};

// Fills "Value 0" to "Value 11", which includes the "Value 5" that the query asks for. The caller
// must close the returned key.
HKEY SettingsKey() {
  HKEY key = nullptr;
  RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Vellora", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  DWORD value = 10;
  for (int i = 0; i < 12; ++i) {
    std::string name = "Value " + std::to_string(i);
    RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof value);
  }
  return key;
}

void BM_QueryValue(benchmark::State& state) {
  PrivateConfig config;
  HKEY key = SettingsKey();
  for (auto _ : state) {
    DWORD value = 0;
    // Set anew on each pass, because the query takes the buffer's size from it and writes the
    // data's size back.
    DWORD size = sizeof value;
    benchmark::DoNotOptimize(RegQueryValueEx(key, "Value 5", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size));
  }
  RegCloseKey(key);
}
BENCHMARK(BM_QueryValue);

void BM_SetValue(benchmark::State& state) {
  PrivateConfig config;
  HKEY key = SettingsKey();
  DWORD value = 0;
  for (auto _ : state) {
    // Changes the data on each pass, so no write repeats the value stored just before.
    ++value;
    benchmark::DoNotOptimize(RegSetValueEx(key, "PID", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof value));
  }
  RegCloseKey(key);
}
BENCHMARK(BM_SetValue);

}  // namespace

BENCHMARK_MAIN();
