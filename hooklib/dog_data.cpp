// The shared "dog" values in POSIX shared memory, and the per-process data set up when the
// library is loaded.
#include "hooklib/dog_data.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace zindel {
namespace {

// FNV-1a, so that every session ($XDG_RUNTIME_DIR) of the user has its own values.
std::uint32_t SessionHash() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::uint32_t hash = 2166136261u;
  for (const char* c = runtime ? runtime : ""; *c; ++c) hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
  return hash;
}

// The mapping of this process. Every loader holds a shared lock on the segment; the first
// (nobody else holds one) starts it at zero, the last removes its name.
class SharedSegment {
 public:
  SharedSegment() : name_(DogSegmentName()) {
    fd_ = ::shm_open(name_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    bool first = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    if (first) {
      if (::ftruncate(fd_, 0) != 0 || ::ftruncate(fd_, sizeof(DogData)) != 0) {
        Close();
        return;
      }
    } else if (::flock(fd_, LOCK_SH) != 0) {
      Close();
      return;
    }
    void* mapped = ::mmap(nullptr, sizeof(DogData), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (first) ::flock(fd_, LOCK_SH);
    if (mapped == MAP_FAILED) {
      Close();
      return;
    }
    data_ = static_cast<DogData*>(mapped);
  }
  ~SharedSegment() {
    if (!data_) return;
    ::munmap(data_, sizeof(DogData));
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) ::shm_unlink(name_.c_str());
    ::close(fd_);
  }
  SharedSegment(const SharedSegment&) = delete;
  SharedSegment& operator=(const SharedSegment&) = delete;

  DogData* Data() const { return data_; }

 private:
  void Close() {
    ::close(fd_);
    fd_ = -1;
  }

  std::string name_;
  int fd_ = -1;
  DogData* data_ = nullptr;
};

// Mapped at first use, so that the session's environment is in place.
SharedSegment& Segment() {
  static SharedSegment segment;
  return segment;
}

DogData& PrivateDog() {
  static DogData data{};
  return data;
}

ProcessData g_process;

// What the library does on every load notification: registers the seven names, keeps their
// numbers and its module handle. (Threads give this system no notification.)
__attribute__((constructor)) void Attach() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&Attach), &info) != 0) g_process.module = static_cast<HMODULE>(info.dli_fbase);
  g_process.menu = RegisterWindowMessage("Quorrel_Menu");
  g_process.resize = RegisterWindowMessage("Quorrel_Resize");
  g_process.focus = RegisterWindowMessage("Quorrel_Focus");
  g_process.mouse = RegisterWindowMessage("Quorrel_Mouse");
  g_process.wheel = RegisterWindowMessage("Quorrel_Wheel");
  g_process.desktroy = RegisterWindowMessage("Quorrel_Desktroy");
  g_process.test = RegisterWindowMessage("Quorrel_TEST");
}

}  // namespace

std::string DogSegmentName() {
  return "/vellora-zindel-dog-" + std::to_string(::getuid()) + "-" + std::to_string(SessionHash());
}

DogData& Dog() {
  DogData* shared = Segment().Data();
  return shared ? *shared : PrivateDog();
}

bool DogIsShared() { return Segment().Data() != nullptr; }

const ProcessData& Process() { return g_process; }

}  // namespace zindel
