/*
 * Runs a single-threaded poll loop that takes each connection from accept to one answer line. A
 * new connection is checked for its user and for room, then gathers bytes over as many wake-ups as
 * it needs. Once its newline is in, the line is parsed and either answered on the spot or, for a
 * watch, its descriptor moves to the shared watchers. The connection list is touched by the loop's
 * thread alone and so has no lock; the watchers are shared with publishing threads and lock
 * themselves. Erasing a connection from the list is what ends it here, whether it was answered,
 * refused or late.
 */
#include "platform/user/message_socket_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/user/queue_integration.h"

namespace platform::user {
namespace {

using Clock = std::chrono::steady_clock;

void Drop(const std::string& reason) { std::fprintf(stderr, "vellora: message dropped: %s\n", reason.c_str()); }

// The kernel supplies the peer's credentials, so nothing the peer sends can change them. A failed
// lookup counts as another user.
bool SameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// The answer is small and the connection's buffer empty: it goes at once or not at all.
void SendAnswer(int fd, const std::string& answer) {
  const std::string line = answer + "\n";
  std::size_t sent = 0;
  while (sent < line.size()) {
    // MSG_NOSIGNAL turns a vanished peer into an error return; without it SIGPIPE could end the
    // process. MSG_DONTWAIT keeps a full buffer from stalling the loop, at the price of losing the
    // rest of the answer.
    const ssize_t n = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// True when the asker closed its end: it gave up waiting and was told the request failed.
bool AskerLeft(int fd) {
  // The zero timeout makes this a glance, not a wait. POLLIN alone does not count as leaving,
  // since extra bytes after the request line also raise it.
  pollfd probe{fd, POLLIN, 0};
  return ::poll(&probe, 1, 0) == 1 && (probe.revents & (POLLHUP | POLLERR)) != 0;
}

std::string Folded(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

MessageSocketServer::MessageSocketServer(int listening, int wake, ListenerRules rules, MessageWatchers* watchers)
    : listening_(listening), wake_(wake), rules_(std::move(rules)), watchers_(watchers) {
  // The names are folded once here; Accepts folds the incoming name the same way, so a plain
  // comparison ignores case.
  for (std::string& name : rules_.messages) name = Folded(name);
}

void MessageSocketServer::Run() {
  std::vector<pollfd> waits;
  for (;;) {
    // Rebuilt each round because connections come and go: slot 0 is the wake descriptor, slot 1
    // the listening socket, and connection i sits in slot i + 2.
    waits.clear();
    waits.push_back({wake_, POLLIN, 0});
    waits.push_back({listening_, POLLIN, 0});
    for (const Connection& connection : connections_) waits.push_back({connection.fd.Get(), POLLIN, 0});
    const int ready = ::poll(waits.data(), waits.size(), MillisecondsToNextDeadline());
    // An interrupted poll goes on with the round: no revents are read, but expired connections are
    // still dropped.
    if (ready < 0 && errno != EINTR) return;
    if (ready > 0 && (waits[0].revents & (POLLIN | POLLHUP))) return;
    // Connections first (their indices follow `waits`), then the newcomers.
    std::vector<bool> finished(connections_.size(), false);
    for (std::size_t i = 0; ready > 0 && i < connections_.size(); ++i) {
      if (waits[i + 2].revents != 0) finished[i] = Receive(connections_[i]);
    }
    std::size_t index = 0;
    // The predicate counts along with the elements, so this must run before anything else changes
    // the list. Accepting earlier would give a newcomer an index with no slot in `waits`.
    std::erase_if(connections_, [&](const Connection&) { return finished[index++]; });
    DropExpired();
    if (ready > 0 && (waits[1].revents & POLLIN)) Accept();
  }
}

// With no connections, -1 lets poll sleep until a descriptor stirs. Otherwise the cast cuts off
// the fraction and the added 1 makes up for it: 250.7 ms left gives 251, so poll wakes after the
// deadline and not just before it, which would spin. A deadline already past gives 0.
int MessageSocketServer::MillisecondsToNextDeadline() const {
  if (connections_.empty()) return -1;
  Clock::time_point next = connections_.front().deadline;
  for (const Connection& connection : connections_) next = std::min(next, connection.deadline);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left + 1, 0, kRequestDeadline.count() + 1));
}

void MessageSocketServer::Accept() {
  // Receive reads until the socket has nothing more, so the descriptor must be non-blocking or
  // that loop would hang on a quiet peer.
  kernel::UniqueFd fd(::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
  if (!fd.Valid()) return;
  if (!SameUser(fd.Get())) {
    Drop("a connection from another user");
    return;
  }
  if (connections_.size() >= kMostConnections) {
    Drop("a connection beyond " + std::to_string(kMostConnections) + " open ones");
    SendAnswer(fd.Get(), "error the show is busy with other requests");
    return;
  }
  // The deadline is set once and not moved by later bytes, so a peer that trickles its request
  // gains no time.
  connections_.push_back(Connection{std::move(fd), {}, Clock::now() + kRequestDeadline});
}

bool MessageSocketServer::Receive(Connection& connection) {
  char buffer[256];
  for (;;) {
    const ssize_t n = ::recv(connection.fd.Get(), buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;  // more to come
    // Zero means the peer closed its sending side before any newline came; no answer is tried.
    if (n <= 0) {
      Drop("an unfinished request");
      return true;
    }
    connection.received.append(buffer, static_cast<std::size_t>(n));
    const std::size_t end = connection.received.find('\n');
    // The limit leaves out the newline: 1024 bytes and then a newline are served, while 1025 bytes
    // without one are refused below. Whatever follows the first newline is ignored.
    if (end != std::string::npos && end <= kLongestRequest) {
      Serve(connection, connection.received.substr(0, end));
      return true;
    }
    if (connection.received.size() > kLongestRequest) {
      Drop("a request longer than " + std::to_string(kLongestRequest) + " bytes");
      SendAnswer(connection.fd.Get(), "error request too long or unfinished");
      return true;
    }
  }
}

void MessageSocketServer::Serve(Connection& connection, const std::string& line) {
  std::string error;
  std::optional<MessageRequest> request = ParseMessageRequest(line, &error);
  if (!request) {
    Drop(error);
    SendAnswer(connection.fd.Get(), "error " + error);
    return;
  }
  // Checked after parsing and just before the request takes effect, which keeps the gap in which
  // an asker can leave unnoticed short.
  if (AskerLeft(connection.fd.Get())) {
    Drop("a request whose asker left before it was served");
    return;
  }
  if (request->kind == MessageRequest::Kind::Watch) {
    // Answered as it joins, so that its first line is always the answer and every event
    // published after the answer reaches it.
    if (!watchers_->Join(connection.fd, "ok", kMostWatchers)) {
      Drop("a watch beyond " + std::to_string(kMostWatchers) + " watchers");
      SendAnswer(connection.fd.Get(), "error too many watchers");
    }
    return;
  }
  SendAnswer(connection.fd.Get(), Answer(*request));
}

void MessageSocketServer::DropExpired() {
  const Clock::time_point now = Clock::now();
  std::erase_if(connections_, [&](const Connection& connection) {
    if (connection.deadline > now) return false;
    Drop("an unfinished request");
    SendAnswer(connection.fd.Get(), "error request too long or unfinished");
    return true;
  });
}

bool MessageSocketServer::Accepts(const std::string& message) const {
  return std::find(rules_.messages.begin(), rules_.messages.end(), Folded(message)) != rules_.messages.end();
}

// The answerer runs on the listener's thread, so the other connections wait until it returns. An
// empty optional means an unknown topic, as does having no answerer, while an empty string is a
// valid answer sent as a bare "ok".
std::string MessageSocketServer::Answer(const MessageRequest& request) const {
  if (request.kind == MessageRequest::Kind::Query) {
    std::optional<std::string> answer = rules_.answerer ? rules_.answerer(request.name, request.argument) : std::nullopt;
    if (!answer) return "error unknown topic " + request.name;
    return answer->empty() ? "ok" : "ok " + *answer;
  }
  if (!Accepts(request.name)) {
    Drop("a message the show does not take: " + request.name);
    return "error the show takes no message " + request.name;
  }
  if (!DeliverExternalMessage(HWND_BROADCAST, request.name.c_str(), request.wParam, request.lParam)) {
    return "error not delivered";
  }
  return "ok";
}

}  // namespace platform::user
