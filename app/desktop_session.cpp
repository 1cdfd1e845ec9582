/*
 * Ties the shell and the message listener to the life of one object. The constructor starts the
 * shell and then the listener, whose callback sends each topic to its answerer or to the show
 * report or desktop; the destructor reports the end and takes things down again.
 */
#include "app/desktop_session.h"

#include "app/desktop_windows.h"
#include "app/messages.h"
#include "app/show_report.h"
#include "platform/desktop/process_desktop.h"
#include "platform/shell/shell.h"
#include "platform/user/message_socket.h"

namespace {

// The desktop's status lines as one answer line: tab-separated, within the answer's limit.
std::string DesktopStatusLine() {
  constexpr std::size_t kLongest = 480;
  // Trailing line breaks go first, so that they don't end up as tabs; text beyond the limit is cut
  // off.
  std::string line = platform::desktop::ProcessDesktop().StatusText();
  while (!line.empty() && line.back() == '\n') line.pop_back();
  for (char& c : line) {
    if (c == '\n') c = '\t';
  }
  if (line.size() > kLongest) line.resize(kLongest);
  return line;
}

// A missing answerer gives no value, just as an unknown topic does.
std::optional<std::string> Call(const std::function<std::optional<std::string>()>& answerer) {
  return answerer ? answerer() : std::nullopt;
}

}  // namespace

CDesktopSession::CDesktopSession(Answerers answerers) {
  platform::shell::StartShell();
  // Other processes may post the seven "Quorrel_" messages and no other.
  using namespace quorrel_names;
  // The answerers move into the callback, which keeps them for as long as the listener holds it.
  listening_ = platform::user::StartMessageListener(
      {{kMenu, kResize, kFocus, kMouse, kWheel, kDesktroy, kTest},
       [answerers = std::move(answerers)](const std::string& topic,
                                          const std::string& argument) -> std::optional<std::string> {
         if (topic == "status" && answerers.status) return answerers.status();
         if (topic == "picture") {
           // Before the first picture the answer is an empty text, not "no value", so the topic
           // still counts as known.
           const std::optional<ShownPicture> shown = TheShowReport().Now().shown;
           return shown ? shown->path : std::string();
         }
         if ((topic == "notch-next" || topic == "notch-previous") && answerers.notch) {
           return answerers.notch(topic == "notch-next");
         }
         if (topic == "settings") return Call(answerers.settings);
         if (topic == "apply" && answerers.apply) return answerers.apply(argument);
         if (topic == "resume") return Call(answerers.resume);
         if (topic == "desktop") return platform::desktop::ProcessDesktop().Name();
         if (topic == "desktop-status") return DesktopStatusLine();
         return std::nullopt;
       }});
}

CDesktopSession::~CDesktopSession() {
  // Reported while the listener still runs; the shell, started first, is stopped last.
  TheShowReport().Stopped();
  platform::user::StopMessageListener();
  EndHtmlDesktopFinders();
  platform::shell::StopShell();
}
