// Named mutexes visible to other processes: each name is an abstract Unix-domain socket
// address in the session's namespace, bound by the process that created it. The kernel drops the address when that
// socket is closed or the process ends, so a name never outlives its holder.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/kernel/kernel.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/per_user_namespace.h"

namespace platform::kernel {
namespace {

class NamedMutexObject : public Waitable {
 public:
  explicit NamedMutexObject(int socket) : socket_(socket) {}
  ~NamedMutexObject() override {
    if (socket_ >= 0) ::close(socket_);
  }
  // Ownership is not contended by the system: a wait on it succeeds at once.
  bool TryAcquire() override { return true; }

 private:
  int socket_;
};

// Builds the abstract address for a name, per user. Answers the address length.
socklen_t AddressFor(const std::string& name, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::string key = PerUserNamespace() + "-mutex-" + name;
  if (key.size() > sizeof address.sun_path - 2) key.resize(sizeof address.sun_path - 2);
  std::memcpy(address.sun_path + 1, key.data(), key.size());  // sun_path[0] == 0: abstract
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + key.size());
}

// Binds the name: answers the socket, or -1 with `exists` set when another holder has it.
int BindName(const std::string& name, bool& exists) {
  exists = false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un address;
  socklen_t length = AddressFor(name, address);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) return fd;
  exists = (errno == EADDRINUSE);
  ::close(fd);
  return -1;
}

}  // namespace
}  // namespace platform::kernel

using namespace platform::kernel;

HANDLE CreateMutex(void*, BOOL, LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_SUCCESS);
    return AddHandle(std::make_shared<NamedMutexObject>(-1));
  }
  bool exists = false;
  int fd = BindName(name, exists);
  if (fd < 0 && !exists) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  HANDLE handle = AddHandle(std::make_shared<NamedMutexObject>(fd));
  SetLastError(exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL ReleaseMutex(HANDLE mutex) { return LookupAs<NamedMutexObject>(mutex) ? TRUE : FALSE; }

bool NamedMutexExists(const std::string& name) {
  bool exists = false;
  int fd = BindName(name, exists);
  if (fd >= 0) ::close(fd);
  return exists;
}
