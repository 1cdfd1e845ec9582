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

#include "platform/kernel/runtime_folder.h"
#include "platform/user/message_socket_server.h"
#include "platform/user/message_watchers.h"

namespace platform::user {
namespace {

// The asker waits longer than the show gives a request, so a request the show takes in time is
// answered before its asker gives up.
constexpr int kAnswerWaitMs = 3000;
constexpr std::size_t kLongestAnswer = 4096;
constexpr std::size_t kLongestName = 255;

using Descriptor = kernel::UniqueFd;

bool FillAddress(sockaddr_un& address, const std::string& path) {
  address = {};
  address.sun_family = AF_UNIX;
  // The terminating zero needs a byte too: with the 108 bytes Linux gives sun_path, a path of 107
  // characters fits and one of 108 is refused rather than cut.
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

Descriptor Connect(std::string* error) {
  sockaddr_un address;
  std::string path = MessageSocketPath();
  // The folder is opened only to learn whether it is usable; no connection is tried if that fails,
  // and the caller gets the folder's own error text.
  if (std::string problem; !kernel::OpenRuntimeFolder(&problem).Valid()) {
    if (error) *error = problem;
    return {};
  }
  if (!FillAddress(address, path)) {
    if (error) *error = "socket path too long: " + path;
    return {};
  }
  Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.Valid() || ::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    if (error) *error = "no show is running (nobody listens on " + path + ")";
    return {};
  }
  return fd;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    // send may take only part of the text, so the loop goes on from what was written. MSG_NOSIGNAL
    // turns a closed peer into an error return; otherwise SIGPIPE would by default end the
    // process.
    ssize_t n = ::send(fd, text.data() + written, text.size() - written, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads the answer line (without its newline) within kAnswerWaitMs. Empty optional on a
// time-out, an early end, or a line longer than kLongestAnswer. What came after the line is
// kept in `rest` when given.
std::optional<std::string> ReadAnswer(int fd, std::string* rest = nullptr) {
  // The deadline is fixed once and the time left is worked out anew for each poll, so a peer that
  // sends single bytes, or repeated signals, cannot stretch the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
  std::string line;
  char buffer[256];
  while (line.size() <= kLongestAnswer) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd wait{fd, POLLIN, 0};
    int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    line.append(buffer, static_cast<std::size_t>(n));
    std::size_t end = line.find('\n');
    if (end != std::string::npos) {
      // One recv can bring more than the answer. For a watch these bytes are the first events, and
      // they would be lost if not handed back.
      if (rest) *rest = line.substr(end + 1);
      line.resize(end);
      return line;
    }
  }
  return std::nullopt;
}

// Reads a whole text as decimal or as hexadecimal after 0x, with an optional minus sign for signed
// types. Trailing characters, a lone "-" or "0x", and values beyond 64 bits are refused, and value
// is then left as it was.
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
    // The negative side reaches one further: 2^63 is accepted after a minus sign but not without
    // one. The magnitude is negated as an unsigned number because +2^63 does not fit the signed
    // type.
    if (magnitude > (negative ? kMostNegative : kMostNegative - 1)) return false;
    value = negative ? static_cast<Number>(std::uint64_t{0} - magnitude) : static_cast<Number>(magnitude);
  } else {
    if (negative) return false;
    value = static_cast<Number>(magnitude);
  }
  return true;
}

// Refuses spaces, control characters and bytes from 0x7F up, so an accepted word cannot break the
// space-separated request line. Other text has to be escaped first, as EscapeFieldText does.
bool PrintableWord(const std::string& word, std::size_t longest) {
  if (word.empty() || word.size() > longest) return false;
  for (unsigned char c : word) {
    if (c <= ' ' || c >= 0x7F) return false;
  }
  return true;
}

bool ValidName(const std::string& name) { return PrintableWord(name, kLongestName); }

// The listener of this process; `lock` guards every field.
struct Listener {
  std::mutex lock;
  // Joinable means that the listener is running; starting and stopping both decide by this.
  std::thread thread;
  Descriptor socket;
  // The two ends of a pipe that carries no data: closing the write end is the signal to stop.
  Descriptor wakeRead;
  Descriptor wakeWrite;
  std::string path;
  MessageWatchers watchers;  // has its own lock: events are published without `lock`
};

Listener& TheListener() {
  // Allocated and never deleted, so no destructor runs at exit. Destroying a std::thread that is
  // still joinable would terminate the process.
  static Listener* listener = new Listener();
  return *listener;
}

// A socket file nobody answers on is left from an ended process and may go.
bool SomebodyListens(const sockaddr_un& address) {
  Descriptor probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  return probe.Valid() && ::connect(probe.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

}  // namespace

std::string MessageSocketPath() { return kernel::RuntimeFolderPath() + "/messages.sock"; }

// Splits the line at white space and accepts "query topic [argument]", "watch" and "post name
// wParam lParam". So "post Menu 5 -1" gives wParam 5 and lParam -1. A null error is allowed, and
// the reason is then dropped.
std::optional<MessageRequest> ParseMessageRequest(const std::string& line, std::string* error) {
  auto fail = [&](const std::string& reason) -> std::optional<MessageRequest> {
    if (error) *error = reason;
    return std::nullopt;
  };
  std::istringstream words(line);
  std::vector<std::string> parts;
  for (std::string word; words >> word;) parts.push_back(word);
  MessageRequest request;
  if ((parts.size() == 2 || parts.size() == 3) && parts[0] == "query") {
    if (!ValidName(parts[1])) return fail("a malformed query topic");
    if (parts.size() == 3 && !PrintableWord(parts[2], kLongestRequest)) return fail("a malformed query argument");
    request.kind = MessageRequest::Kind::Query;
    request.name = parts[1];
    if (parts.size() == 3) request.argument = parts[2];
    return request;
  }
  if (parts.size() == 1 && parts[0] == "watch") {
    request.kind = MessageRequest::Kind::Watch;
    return request;
  }
  // Also catches a known word with the wrong number of parts, such as a query with two arguments.
  // A post leaves the request's kind at its default.
  if (parts.size() != 4 || parts[0] != "post") return fail("a malformed request");
  if (!ValidName(parts[1])) return fail("a malformed message name");
  if (!ParseNumber(parts[2], request.wParam) || !ParseNumber(parts[3], request.lParam)) {
    return fail("malformed message parameters");
  }
  request.name = parts[1];
  return request;
}

bool StartMessageListener(ListenerRules rules) {
  Listener& listener = TheListener();
  std::lock_guard guard(listener.lock);
  // A second start succeeds without doing anything: the running listener keeps its first rules and
  // the new ones are dropped.
  if (listener.thread.joinable()) return true;
  std::string path = MessageSocketPath();
  sockaddr_un address;
  if (!kernel::OpenRuntimeFolder().Valid() || !FillAddress(address, path)) return false;
  // This test must come before the unlink below, which would otherwise take the socket file from a
  // living process. The unlink itself is needed because bind fails on an existing file.
  if (SomebodyListens(address)) return false;
  ::unlink(path.c_str());
  Descriptor socketFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socketFd.Valid()) return false;
  // The mask keeps group and others out from the moment bind creates the file, before chmod sets
  // the exact mode. It belongs to the whole process, so it is put back before the result of bind
  // is tested.
  mode_t previousMask = ::umask(077);
  int bound = ::bind(socketFd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address));
  ::umask(previousMask);
  if (bound != 0 || ::chmod(path.c_str(), 0600) != 0 || ::listen(socketFd.Get(), 16) != 0) return false;
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0) return false;
  // The listener's fields are filled in only after every call that can fail by returning an error,
  // so those early returns leave it unchanged.
  listener.wakeRead = Descriptor(wake[0]);
  listener.wakeWrite = Descriptor(wake[1]);
  listener.socket = std::move(socketFd);
  listener.path = path;
  // The server gets bare descriptor numbers and a pointer to the watchers, while the listener
  // stays their owner. They must stay valid until the thread has been joined.
  listener.thread = std::thread([server = MessageSocketServer(listener.socket.Get(), listener.wakeRead.Get(),
                                                               std::move(rules), &listener.watchers)]() mutable {
    server.Run();
  });
  return true;
}

void StopMessageListener() {
  Listener& listener = TheListener();
  std::thread ending;
  {
    std::lock_guard guard(listener.lock);
    if (!listener.thread.joinable()) return;
    listener.wakeWrite.Reset();  // the listener sees the pipe's end
    // Moving the thread out leaves the field not joinable, so a second stop returns at once
    // instead of joining twice.
    ending = std::move(listener.thread);
  }
  // The join runs without the lock, and the cleanup waits for it: closing the descriptors earlier
  // would pull them from under the running server.
  ending.join();
  listener.watchers.CloseAll();
  std::lock_guard guard(listener.lock);
  ::unlink(listener.path.c_str());
  listener.socket.Reset();
  listener.wakeRead.Reset();
}

void PublishWatchEvent(const std::string& line) { TheListener().watchers.Publish(line); }

// Uses one connection for one request and closes it on return. The newline added here ends the
// request, so the text must not contain one itself.
std::optional<std::string> ExchangeRequest(const std::string& request, std::string* error) {
  Descriptor fd = Connect(error);
  if (!fd.Valid()) return std::nullopt;
  if (!WriteAll(fd.Get(), request + "\n")) {
    if (error) *error = "the show did not take the request";
    return std::nullopt;
  }
  std::optional<std::string> answer = ReadAnswer(fd.Get());
  if (!answer && error) *error = "the show did not answer";
  return answer;
}

bool PostRegisteredMessage(const std::string& name, WPARAM wParam, LPARAM lParam, std::string* error) {
  std::optional<std::string> answer =
      ExchangeRequest("post " + name + " " + std::to_string(wParam) + " " + std::to_string(lParam), error);
  if (!answer) return false;
  if (*answer == "ok") return true;
  // An answer of "error no such name" is reported as "no such name"; an answer of neither known
  // form is passed on whole.
  if (error) *error = answer->rfind("error ", 0) == 0 ? answer->substr(6) : *answer;
  return false;
}

std::optional<std::string> QueryListener(const std::string& topic, std::string* error) {
  return QueryListener(topic, "", error);
}

// The argument must be a single word, because the request is split at spaces; several values can
// be packed with EncodeFields. An empty argument is left out altogether.
std::optional<std::string> QueryListener(const std::string& topic, const std::string& argument, std::string* error) {
  std::optional<std::string> answer = ExchangeRequest("query " + topic + (argument.empty() ? "" : " " + argument), error);
  if (!answer) return std::nullopt;
  // A bare "ok" gives an empty string, which is a success and differs from the empty optional of a
  // failure. "ok 42" gives "42".
  if (*answer == "ok") return std::string();
  if (answer->rfind("ok ", 0) == 0) return answer->substr(3);
  if (error) *error = answer->rfind("error ", 0) == 0 ? answer->substr(6) : *answer;
  return std::nullopt;
}

}  // namespace platform::user

namespace platform::user {

// Blocks the calling thread for as long as the watch lasts and calls both functions on it. False
// means that the watch never began; once it has begun, its end gives true, whatever the cause.
// onWatching may be empty, but onEvent is called unchecked.
bool WatchListener(const std::function<void(const std::string& line)>& onEvent, const std::function<void()>& onWatching,
                   std::string* error) {
  Descriptor fd = Connect(error);
  if (!fd.Valid()) return false;
  if (!WriteAll(fd.Get(), "watch\n")) {
    if (error) *error = "the show did not take the request";
    return false;
  }
  std::string pending;
  const std::optional<std::string> answer = ReadAnswer(fd.Get(), &pending);
  if (!answer || *answer != "ok") {
    if (error) *error = !answer ? "the show did not answer" : answer->rfind("error ", 0) == 0 ? answer->substr(6) : *answer;
    return false;
  }
  if (onWatching) onWatching();
  // Events come when they happen, however long apart: no deadline from here on.
  char buffer[512];
  for (;;) {
    // Hands over each complete line and keeps an unfinished tail for the next read: "a\nb\nc"
    // reports a and b, and c waits for its newline. This runs before the first recv because events
    // may have come along with the "ok".
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      onEvent(pending.substr(0, end));
    }
    if (pending.size() > kLongestAnswer) pending.clear();  // no line is that long: not the show's
    const ssize_t n = ::recv(fd.Get(), buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;  // the show closed the watch (or went away)
    pending.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace platform::user
