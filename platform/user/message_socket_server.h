// Internal: the listening side of the message socket. One thread serves every connection at
// once: each has its own deadline to send its request line, at most kMostConnections are open
// together, and one slow or idle peer never delays another's answer. A request whose asker has
// gone away by the time it is read (it gave up waiting) is not carried out.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/kernel/unique_fd.h"
#include "platform/user/message_socket.h"
#include "platform/user/message_watchers.h"

namespace platform::user {

inline constexpr std::size_t kMostConnections = 8;
inline constexpr std::chrono::milliseconds kRequestDeadline{1000};

class MessageSocketServer {
 public:
  // `watchers` takes the connections that ask to watch; it outlives the server.
  MessageSocketServer(int listening, int wake, ListenerRules rules, MessageWatchers* watchers);
  // Serves until the wake descriptor reads its end.
  void Run();

 private:
  struct Connection {
    kernel::UniqueFd fd;
    std::string received;
    std::chrono::steady_clock::time_point deadline;
  };

  int MillisecondsToNextDeadline() const;
  void Accept();
  // Reads what arrived; true when the connection is finished (answered or dropped).
  bool Receive(Connection& connection);
  void Serve(Connection& connection, const std::string& line);
  void DropExpired();
  std::string Answer(const MessageRequest& request) const;
  bool Accepts(const std::string& message) const;

  int listening_;
  int wake_;
  ListenerRules rules_;
  MessageWatchers* watchers_;
  std::vector<Connection> connections_;
};

}  // namespace platform::user
