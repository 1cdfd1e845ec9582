// The Wayland desktop's client-side cost of one full 1920 x 1080 frame once the display adapter
// has composed it: noting the change and copying the screen into an output's shared-memory
// buffer (what the event thread does at the output's frame callback), side by side with a plain
// memcpy of such a frame into the same buffer. Both write into one memfd mapping, warm (each
// round repeats the same bytes); medians of repeated rounds. No compositor is needed:
//   ./build/bench/bench_wayland_frame
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/wayland/screen_frames.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRounds = 300;
constexpr std::size_t kBytes = static_cast<std::size_t>(kWidth) * kHeight * 4;

double Median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

// A buffer as the desktop makes it: a memfd mapped shared.
std::uint32_t* SharedBuffer() {
  const int fd = memfd_create("bench-frame", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(kBytes)) != 0) return nullptr;
  void* memory = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  return memory == MAP_FAILED ? nullptr : static_cast<std::uint32_t*>(memory);
}

template <typename Work>
double MedianMicroseconds(Work work) {
  std::vector<double> samples;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    work(round);
    samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return Median(samples);
}

}  // namespace

int main() {
  std::uint32_t* buffer = SharedBuffer();
  if (!buffer) {
    std::fprintf(stderr, "no shared memory\n");
    return 1;
  }
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(kWidth) * kHeight);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;

  const double plain = MedianMicroseconds([&](int) { std::memcpy(buffer, frame.data(), kBytes); });

  platform::wayland::ScreenFrames frames([] {});
  const RECT whole{0, 0, kWidth, kHeight};
  frames.ComposeInto(kWidth, kHeight, [&](const platform::desktop::FrameTarget& target) {
    std::memcpy(target.pixels, frame.data(), kBytes);
  });
  frames.TakeChanges();
  const double wayland = MedianMicroseconds([&](int) {
    frames.ShowComposed({whole});
    for (const RECT& area : frames.TakeChanges()) frames.CopyOut(area, buffer, kWidth, POINT{0, 0});
  });

  std::printf("full %dx%d frame into a shared-memory buffer, median of %d rounds, warm:\n", kWidth, kHeight, kRounds);
  std::printf("  plain memcpy:                       %8.1f us\n", plain);
  std::printf("  the desktop's note and copy-out:    %8.1f us (%.2fx the memcpy)\n", wayland, wayland / plain);
  munmap(buffer, kBytes);
  return 0;
}
