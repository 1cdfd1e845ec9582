// The socket that carries registered messages from other processes of the same user.
#include "platform/user/message_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "platform/user/queue_integration.h"

namespace platform::user {
namespace {

constexpr int kReadTimeoutMs = 1000;
constexpr std::size_t kLongestName = 255;

// A file descriptor closed when it goes.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~Descriptor() { Reset(-1); }
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

std::string SocketFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return std::string(runtime) + "/vellora";
  return "/tmp/vellora-" + std::to_string(::getuid());
}

// The folder must be ours and closed to everybody else; a folder we made gets mode 0700.
bool PrepareFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
  if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return false;
  return true;
}

bool FillAddress(sockaddr_un& address, const std::string& path) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

Descriptor Connect(std::string* error) {
  sockaddr_un address;
  std::string path = MessageSocketPath();
  if (!FillAddress(address, path)) {
    if (error) *error = "socket path too long: " + path;
    return {};
  }
  Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd || ::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    if (error) *error = "no show is running (nobody listens on " + path + ")";
    return {};
  }
  return fd;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t n = ::send(fd, text.data() + written, text.size() - written, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads one line of at most `longest` bytes (without its newline). Empty optional on a time-out,
// an early end, or a line that is too long (`tooLong` then tells).
std::optional<std::string> ReadLine(int fd, std::size_t longest, bool* tooLong) {
  std::string line;
  char buffer[256];
  for (;;) {
    pollfd wait{fd, POLLIN, 0};
    int ready = ::poll(&wait, 1, kReadTimeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    line.append(buffer, static_cast<std::size_t>(n));
    std::size_t end = line.find('\n');
    if (end != std::string::npos) {
      if (end > longest) break;
      line.resize(end);
      return line;
    }
    if (line.size() > longest) break;
  }
  if (tooLong) *tooLong = true;
  return std::nullopt;
}

template <typename Number>
bool ParseNumber(const std::string& text, Number& value) {
  if (text.empty()) return false;
  const char* begin = text.data();
  const char* end = begin + text.size();
  bool negative = *begin == '-';
  if (negative) ++begin;
  int base = 10;
  if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
    begin += 2;
    base = 16;
  }
  std::uint64_t magnitude = 0;
  auto [stop, result] = std::from_chars(begin, end, magnitude, base);
  if (result != std::errc() || stop != end || begin == end) return false;
  if constexpr (std::is_signed_v<Number>) {
    constexpr std::uint64_t kMostNegative = std::uint64_t{1} << 63;
    if (magnitude > (negative ? kMostNegative : kMostNegative - 1)) return false;
    value = negative ? static_cast<Number>(std::uint64_t{0} - magnitude) : static_cast<Number>(magnitude);
  } else {
    if (negative) return false;
    value = static_cast<Number>(magnitude);
  }
  return true;
}

bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > kLongestName) return false;
  for (unsigned char c : name) {
    if (c <= ' ' || c >= 0x7F) return false;
  }
  return true;
}

// The listener of this process; `lock` guards every field.
struct Listener {
  std::mutex lock;
  std::thread thread;
  Descriptor socket;
  Descriptor wakeRead;
  Descriptor wakeWrite;
  std::string path;
  QueryAnswerer answerer;
};

Listener& TheListener() {
  static Listener* listener = new Listener();
  return *listener;
}

void Drop(const std::string& reason) { std::fprintf(stderr, "vellora: message dropped: %s\n", reason.c_str()); }

bool SameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

std::string Answer(const MessageRequest& request, const QueryAnswerer& answerer) {
  if (request.isQuery) {
    std::optional<std::string> answer = answerer ? answerer(request.name) : std::nullopt;
    if (!answer) return "error unknown topic " + request.name;
    return answer->empty() ? "ok" : "ok " + *answer;
  }
  if (!DeliverExternalMessage(HWND_BROADCAST, request.name.c_str(), request.wParam, request.lParam)) {
    return "error not delivered";
  }
  return "ok";
}

void ServeConnection(Descriptor connection, const QueryAnswerer& answerer) {
  if (!SameUser(connection.Get())) {
    Drop("a connection from another user");
    return;
  }
  bool tooLong = false;
  std::optional<std::string> line = ReadLine(connection.Get(), kLongestRequest, &tooLong);
  if (!line) {
    Drop(tooLong ? "a request longer than " + std::to_string(kLongestRequest) + " bytes"
                 : std::string("an unfinished request"));
    WriteAll(connection.Get(), "error request too long or unfinished\n");
    return;
  }
  std::string error;
  std::optional<MessageRequest> request = ParseMessageRequest(*line, &error);
  if (!request) {
    Drop(error);
    WriteAll(connection.Get(), "error " + error + "\n");
    return;
  }
  WriteAll(connection.Get(), Answer(*request, answerer) + "\n");
}

void Listen(int socketFd, int wakeFd, QueryAnswerer answerer) {
  for (;;) {
    pollfd waits[2] = {{socketFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    int ready = ::poll(waits, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (waits[1].revents & (POLLIN | POLLHUP))) return;
    if (!(waits[0].revents & POLLIN)) continue;
    Descriptor connection(::accept4(socketFd, nullptr, nullptr, SOCK_CLOEXEC));
    if (connection) ServeConnection(std::move(connection), answerer);
  }
}

// A socket file nobody answers on is left from an ended process and may go.
bool SomebodyListens(const sockaddr_un& address) {
  Descriptor probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  return probe && ::connect(probe.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

}  // namespace

std::string MessageSocketPath() { return SocketFolder() + "/messages.sock"; }

std::optional<MessageRequest> ParseMessageRequest(const std::string& line, std::string* error) {
  auto fail = [&](const std::string& reason) -> std::optional<MessageRequest> {
    if (error) *error = reason;
    return std::nullopt;
  };
  std::istringstream words(line);
  std::vector<std::string> parts;
  for (std::string word; words >> word;) parts.push_back(word);
  MessageRequest request;
  if (parts.size() == 2 && parts[0] == "query") {
    if (!ValidName(parts[1])) return fail("a malformed query topic");
    request.isQuery = true;
    request.name = parts[1];
    return request;
  }
  if (parts.size() != 4 || parts[0] != "post") return fail("a malformed request");
  if (!ValidName(parts[1])) return fail("a malformed message name");
  if (!ParseNumber(parts[2], request.wParam) || !ParseNumber(parts[3], request.lParam)) {
    return fail("malformed message parameters");
  }
  request.name = parts[1];
  return request;
}

bool StartMessageListener(QueryAnswerer answerer) {
  Listener& listener = TheListener();
  std::lock_guard guard(listener.lock);
  if (listener.thread.joinable()) return true;
  std::string folder = SocketFolder();
  std::string path = MessageSocketPath();
  sockaddr_un address;
  if (!PrepareFolder(folder) || !FillAddress(address, path)) return false;
  if (SomebodyListens(address)) return false;
  ::unlink(path.c_str());
  Descriptor socketFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socketFd) return false;
  mode_t previousMask = ::umask(077);
  int bound = ::bind(socketFd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address));
  ::umask(previousMask);
  if (bound != 0 || ::chmod(path.c_str(), 0600) != 0 || ::listen(socketFd.Get(), 8) != 0) return false;
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0) return false;
  listener.wakeRead.Reset(wake[0]);
  listener.wakeWrite.Reset(wake[1]);
  listener.socket = std::move(socketFd);
  listener.path = path;
  listener.answerer = std::move(answerer);
  listener.thread = std::thread(Listen, listener.socket.Get(), listener.wakeRead.Get(), listener.answerer);
  return true;
}

void StopMessageListener() {
  Listener& listener = TheListener();
  std::thread ending;
  {
    std::lock_guard guard(listener.lock);
    if (!listener.thread.joinable()) return;
    listener.wakeWrite.Reset(-1);  // the listener sees the pipe's end
    ending = std::move(listener.thread);
  }
  ending.join();
  std::lock_guard guard(listener.lock);
  ::unlink(listener.path.c_str());
  listener.socket.Reset(-1);
  listener.wakeRead.Reset(-1);
  listener.answerer = {};
}

std::optional<std::string> ExchangeRequest(const std::string& request, std::string* error) {
  Descriptor fd = Connect(error);
  if (!fd) return std::nullopt;
  if (!WriteAll(fd.Get(), request + "\n")) {
    if (error) *error = "the show did not take the request";
    return std::nullopt;
  }
  std::optional<std::string> answer = ReadLine(fd.Get(), kLongestRequest, nullptr);
  if (!answer && error) *error = "the show did not answer";
  return answer;
}

bool PostRegisteredMessage(const std::string& name, WPARAM wParam, LPARAM lParam, std::string* error) {
  std::optional<std::string> answer =
      ExchangeRequest("post " + name + " " + std::to_string(wParam) + " " + std::to_string(lParam), error);
  if (!answer) return false;
  if (*answer == "ok") return true;
  if (error) *error = answer->rfind("error ", 0) == 0 ? answer->substr(6) : *answer;
  return false;
}

std::optional<std::string> QueryListener(const std::string& topic, std::string* error) {
  std::optional<std::string> answer = ExchangeRequest("query " + topic, error);
  if (!answer) return std::nullopt;
  if (*answer == "ok") return std::string();
  if (answer->rfind("ok ", 0) == 0) return answer->substr(3);
  if (error) *error = answer->rfind("error ", 0) == 0 ? answer->substr(6) : *answer;
  return std::nullopt;
}

}  // namespace platform::user
