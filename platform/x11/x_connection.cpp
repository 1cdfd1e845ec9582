/*
 * Opens X connections and routes their errors. Xlib has one error handler for the whole process,
 * so a shared registry maps each Display back to its XConnection, which counts the error. A
 * connection is registered from its constructor to its destructor.
 */
#include "platform/x11/x_connection.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/desktop/display_opening.h"

namespace platform::x11 {
namespace {

// The connections whose errors our handler counts, under `Registry::lock`.
struct Registry {
  std::mutex lock;
  std::vector<XConnection*> connections;  // guarded by lock
  // Entry i belongs to connections[i], so both vectors must grow and shrink together.
  std::vector<Display*> displays;         // guarded by lock, same order
  XErrorHandler previous = nullptr;       // guarded by lock
  bool installed = false;                 // guarded by lock
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// Xlib calls this for errors on any connection. The previous handler runs after the lock is
// released, so outside code is never called under it.
int CountError(Display* display, XErrorEvent* event) {
  Registry& registry = TheRegistry();
  XErrorHandler previous = nullptr;
  {
    std::lock_guard guard(registry.lock);
    auto found = std::find(registry.displays.begin(), registry.displays.end(), display);
    if (found != registry.displays.end()) {
      registry.connections[found - registry.displays.begin()]->NoteError(event->error_code);
      return 0;
    }
    previous = registry.previous;
  }
  return previous ? previous(display, event) : 0;
}

// The handler is installed once, with the first connection, and stays; installing it again would
// make it its own predecessor.
void Register(XConnection* connection) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  if (!registry.installed) {
    registry.previous = XSetErrorHandler(CountError);
    registry.installed = true;
  }
  registry.connections.push_back(connection);
  registry.displays.push_back(connection->display());
}

void Unregister(XConnection* connection) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  auto found = std::find(registry.connections.begin(), registry.connections.end(), connection);
  if (found == registry.connections.end()) return;
  registry.displays.erase(registry.displays.begin() + (found - registry.connections.begin()));
  registry.connections.erase(found);
}

}  // namespace

void InitXThreads() {
  static std::once_flag once;
  std::call_once(once, [] { XInitThreads(); });
}

std::unique_ptr<XConnection> XConnection::Open(const std::string& displayName) {
  InitXThreads();
  Display* display = nullptr;
  {
    std::lock_guard opening(platform::desktop::DisplayOpeningLock());
    display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  }
  if (!display) return nullptr;
  return std::make_unique<XConnection>(display);
}

XConnection::XConnection(Display* display) : display_(display) { Register(this); }

XConnection::~XConnection() {
  // Errors of the last requests must arrive while the connection is still registered; later they
  // would go to the previous handler, and Xlib's default one ends the process.
  XSync(display_, False);
  Unregister(this);
  XCloseDisplay(display_);
}

// The count is compared before and after: 2 and then 3 gives false. Errors of requests sent before
// the call count too if they arrive during the wait.
bool XConnection::SyncWithoutErrors() {
  const unsigned long before = ErrorCount();
  XSync(display_, False);
  return ErrorCount() == before;
}

}  // namespace platform::x11
