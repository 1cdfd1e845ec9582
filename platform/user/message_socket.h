// Registered messages from other processes of the same user, by name, through a Unix-domain
// stream socket: $XDG_RUNTIME_DIR/vellora/messages.sock (without $XDG_RUNTIME_DIR,
// /tmp/vellora-<uid>/), in a folder only the user can enter, the socket itself readable and
// writable by the user only, and each connection's peer checked by its credentials.
//
// One request per connection, one line of at most kLongestRequest bytes:
//   "post <name> <wParam> <lParam>\n"  the registered message goes to every top-level window,
//                                      when it is one the listener takes
//   "query <topic>\n"                  answered by the listening process's answerer
// numbers in decimal or 0x-hexadecimal (lParam may be negative). The answer is one line:
// "ok" or "ok <text>", else "error <reason>". A request that is too long, malformed, late, of a
// message the listener does not take, or from another user is dropped with one line on
// standard error; the listener goes on. Connections are served side by side, each with a
// deadline for its request, so one slow peer never holds up another; an asker that gave up
// waiting (and reported the request as failed) has its request dropped, not carried out later.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/user/user.h"

namespace platform::user {

inline constexpr std::size_t kLongestRequest = 512;

std::string MessageSocketPath();

// Answers a "query" topic; an empty optional for an unknown topic.
using QueryAnswerer = std::function<std::optional<std::string>(const std::string& topic)>;

struct ListenerRules {
  // The registered messages other processes may post (names compare without case); any other
  // is refused.
  std::vector<std::string> messages;
  QueryAnswerer answerer;
};

// Starts the listener thread of this process (once); false when the socket cannot be made or
// another process listens already.
bool StartMessageListener(ListenerRules rules = {});
// Ends the listener thread and removes the socket.
void StopMessageListener();

// The sending side. Each answers false with a reason in `error` when nobody listens or the
// request was refused.
bool PostRegisteredMessage(const std::string& name, WPARAM wParam, LPARAM lParam, std::string* error);
std::optional<std::string> QueryListener(const std::string& topic, std::string* error);
// Sends one raw request line (without its newline) and answers the answer line; for tests.
std::optional<std::string> ExchangeRequest(const std::string& request, std::string* error);

// Parses one request line; exposed for the tests. Answers the reason in `error` when it fails.
struct MessageRequest {
  bool isQuery = false;
  std::string name;  // the message name or the query topic
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};
std::optional<MessageRequest> ParseMessageRequest(const std::string& line, std::string* error);

}  // namespace platform::user
