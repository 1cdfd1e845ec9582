// Registered messages from other processes of the same user, by name, through a Unix-domain
// stream socket: $XDG_RUNTIME_DIR/vellora/messages.sock (without $XDG_RUNTIME_DIR,
// /tmp/vellora-<uid>/), in a folder only the user can enter, the socket itself readable and
// writable by the user only, and each connection's peer checked by its credentials.
//
// One request per connection, one line of at most kLongestRequest bytes:
//   "post <name> <wParam> <lParam>\n"  the registered message goes to every top-level window,
//                                      when it is one the listener takes
//   "query <topic> [<argument>]\n"     answered by the listening process's answerer; the
//                                      argument is one word (its sender escapes spaces)
//   "watch\n"                          answered "ok", then the connection stays open and gets
//                                      one line per event the process publishes, until the
//                                      listener stops (at most kMostWatchers at once)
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

inline constexpr std::size_t kLongestRequest = 1024;
inline constexpr std::size_t kMostWatchers = 16;

std::string MessageSocketPath();

// Answers a "query" topic with its argument (empty when none came); an empty optional for an
// unknown topic.
using QueryAnswerer = std::function<std::optional<std::string>(const std::string& topic, const std::string& argument)>;

struct ListenerRules {
  // The registered messages other processes may post (names compare without case); any other
  // is refused.
  std::vector<std::string> messages;
  QueryAnswerer answerer;
};

// Starts the listener thread of this process (once); false when the socket cannot be made or
// another process listens already.
bool StartMessageListener(ListenerRules rules = {});
// Ends the listener thread and removes the socket; the watchers' connections close.
void StopMessageListener();
// Sends `line` (without its newline) to every watcher of this process's listener; a watcher
// that cannot take it at once (gone, or not reading) is dropped. Any thread.
void PublishWatchEvent(const std::string& line);

// The sending side. Each answers false with a reason in `error` when nobody listens or the
// request was refused.
bool PostRegisteredMessage(const std::string& name, WPARAM wParam, LPARAM lParam, std::string* error);
std::optional<std::string> QueryListener(const std::string& topic, std::string* error);
std::optional<std::string> QueryListener(const std::string& topic, const std::string& argument, std::string* error);
// Watches the listener's events: `onWatching` runs once the watch is in place (what it asks
// then cannot miss a later event), `onEvent` gets each line as it comes. True when the
// listener ended the watch (the show ended); false with a reason in `error` when nobody
// listens or the watch was refused.
bool WatchListener(const std::function<void(const std::string& line)>& onEvent, const std::function<void()>& onWatching,
                   std::string* error);
// Sends one raw request line (without its newline) and answers the answer line; for tests.
std::optional<std::string> ExchangeRequest(const std::string& request, std::string* error);

// Parses one request line; exposed for the tests. Answers the reason in `error` when it fails.
struct MessageRequest {
  enum class Kind { Post, Query, Watch };
  Kind kind = Kind::Post;
  std::string name;      // the message name or the query topic
  std::string argument;  // the query's argument, empty when none
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};
std::optional<MessageRequest> ParseMessageRequest(const std::string& line, std::string* error);

}  // namespace platform::user
