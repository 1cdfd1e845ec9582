// Registered messages from other processes through the user's socket.
#include "platform/user/message_socket.h"
#include "platform/user/message_socket_server.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/user/queue_integration.h"

namespace {

using namespace platform::user;

const std::vector<std::string> kTaken = {"Quorrel_Menu", "Quorrel_Wheel", "Quorrel_TEST"};

struct Arrival {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};
Arrival g_arrival;
int g_arrivals = 0;

LRESULT TargetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= 0xC000) {
    g_arrival = Arrival{message, wParam, lParam};
    ++g_arrivals;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// A delivered message is queued before the answer is written, so after an answer one pass
// finds whatever was delivered.
void DispatchQueued() {
  MSG message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
}

bool PumpUntil(const std::function<bool()>& done) {
  for (int round = 0; round < 400; ++round) {
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
    if (done()) return true;
    Sleep(5);
  }
  return false;
}

class MessageSocket : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = [] {
      WNDCLASS windowClass{};
      windowClass.lpfnWndProc = TargetProc;
      windowClass.lpszClassName = "SocketTestTarget";
      return RegisterClass(&windowClass) != 0;
    }();
    (void)registered;
    target = CreateWindowEx(0, "SocketTestTarget", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    g_arrivals = 0;
    ASSERT_TRUE(StartMessageListener({kTaken, [this](const std::string& topic,
                                                     const std::string& argument) -> std::optional<std::string> {
                                         if (topic == "picture") return std::string("/pictures/a b.jpg");
                                         if (topic == "echo") return "[" + argument + "]";
                                         if (topic == "wait") {
                                           std::unique_lock hold(gate.lock);
                                           gate.opened.wait(hold, [this] { return gate.open; });
                                           return std::string("waited");
                                         }
                                         return std::nullopt;
                                       }}));
  }
  void TearDown() override {
    OpenGate();
    StopMessageListener();
    DestroyWindow(target);
    DiscardPendingMessages();
  }
  void OpenGate() {
    std::lock_guard hold(gate.lock);
    gate.open = true;
    gate.opened.notify_all();
  }

  HWND target = nullptr;
  // Holds the listener inside the answer to "wait" until opened; `lock` guards `open`.
  struct {
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
  } gate;
};

// A connection that sends `text` and then nothing more; closed when it goes.
class Peer {
 public:
  explicit Peer(const std::string& text = "") {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, MessageSocketPath().c_str(), sizeof address.sun_path - 1);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (connected_ && !text.empty()) Send(text);
  }
  ~Peer() { ::close(fd_); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  bool Connected() const { return connected_; }
  void Send(const std::string& text) { (void)!::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }
  // The answer line, waiting at most `ms`.
  std::string Answer(int ms) {
    std::string text;
    pollfd wait{fd_, POLLIN, 0};
    char buffer[256];
    while (text.find('\n') == std::string::npos && ::poll(&wait, 1, ms) == 1) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text.substr(0, text.find('\n'));
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

TEST_F(MessageSocket, APostedMessageArrivesByName) {
  std::string error;
  ASSERT_TRUE(PostRegisteredMessage("Quorrel_Menu", 7, 0, &error)) << error;
  ASSERT_TRUE(PumpUntil([] { return g_arrivals == 1; }));
  EXPECT_EQ(g_arrival.message, RegisterWindowMessage("quorrel_menu")) << "names compare without case";
  EXPECT_EQ(g_arrival.wParam, 7u);

  ASSERT_TRUE(PostRegisteredMessage("Quorrel_Wheel", 0xFF880000, -1, &error)) << error;
  ASSERT_TRUE(PumpUntil([] { return g_arrivals == 2; }));
  EXPECT_EQ(g_arrival.wParam, 0xFF880000u);
  EXPECT_EQ(g_arrival.lParam, -1);
}

TEST_F(MessageSocket, QueriesAreAnsweredByTheListener) {
  std::string error;
  EXPECT_EQ(QueryListener("picture", &error).value_or("none"), "/pictures/a b.jpg");
  EXPECT_FALSE(QueryListener("weather", &error).has_value());
  EXPECT_NE(error.find("unknown topic"), std::string::npos);
  EXPECT_EQ(QueryListener("echo", "a%20b&c=d", &error).value_or("none"), "[a%20b&c=d]") << "one word comes along";
  EXPECT_EQ(QueryListener("echo", &error).value_or("none"), "[]");
}

// A watcher hears every event published after its watch began, in order, and sees the end of
// the watch when the listener stops; a watcher that left is dropped without holding anybody up.
TEST_F(MessageSocket, WatchersHearEveryEventUntilTheListenerStops) {
  {
    Peer gone("watch\n");
    EXPECT_EQ(gone.Answer(2000), "ok");
  }
  std::vector<std::string> heard;  // by the watching thread until `count` says how many
  std::atomic<int> count{0};
  std::string error;
  bool ended = false;
  std::thread watcher([&] {
    ended = WatchListener(
        [&](const std::string& line) {
          heard.push_back(line);
          ++count;
        },
                          [] {
                            PublishWatchEvent("event=shown&picture=%2Fa%20b.jpg");
                            PublishWatchEvent("event=locked");
                          },
                          &error);
  });
  EXPECT_TRUE(PumpUntil([&] { return count == 2; }));
  StopMessageListener();
  watcher.join();
  EXPECT_TRUE(ended) << error;
  EXPECT_EQ(heard, (std::vector<std::string>{"event=shown&picture=%2Fa%20b.jpg", "event=locked"}));
  EXPECT_FALSE(WatchListener([](const std::string&) {}, {}, &error)) << "nobody listens any more";
  EXPECT_NE(error.find("no show is running"), std::string::npos) << error;
}

// Beyond the most watchers a newcomer is told so and not taken; one that left makes room.
TEST_F(MessageSocket, AWatchBeyondTheMostIsRefusedWithAnAnswer) {
  std::vector<std::unique_ptr<Peer>> watching;
  for (std::size_t i = 0; i < kMostWatchers; ++i) {
    watching.push_back(std::make_unique<Peer>("watch\n"));
    ASSERT_EQ(watching.back()->Answer(2000), "ok") << "watcher " << i;
  }
  testing::internal::CaptureStderr();
  Peer late("watch\n");
  EXPECT_EQ(late.Answer(2000), "error too many watchers");
  testing::internal::GetCapturedStderr();
  watching.pop_back();
  Peer next("watch\n");
  EXPECT_EQ(next.Answer(2000), "ok") << "the place of one that left";
}

TEST_F(MessageSocket, BadRequestsAreDroppedWithOneLineAndTheListenerGoesOn) {
  const std::string cases[] = {
      "post Quorrel_Menu 1",            // a parameter missing
      "post Quorrel_Menu one 0",        // not a number
      "post Quorrel_Menu 1 0 extra",    // too many words
      "send Quorrel_Menu 1 0",          // an unknown verb
      "post Quorrel_Menu -1 0",         // a negative wParam
      "post Quorrel_Menu 0x1ffffffffffffffff 0",  // too large
      "post \x01name 1 0",              // a control character in the name
      "post " + std::string(300, 'n') + " 1 0",  // a name longer than 255
      "post Quorrel_Menu 1 0 " + std::string(kLongestRequest, ' '),  // longer than a request may be
      "query picture a b",              // an argument of more than one word
      "watch now",                      // watch takes nothing
  };
  for (const std::string& request : cases) {
    SCOPED_TRACE(request.substr(0, 40));
    testing::internal::CaptureStderr();
    std::string error;
    std::optional<std::string> answer = ExchangeRequest(request, &error);
    std::string logged = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(answer.has_value()) << error;
    EXPECT_EQ(answer->rfind("error", 0), 0u);
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
    EXPECT_NE(logged.find("message dropped"), std::string::npos);
  }
  DispatchQueued();
  EXPECT_EQ(g_arrivals, 0);
  std::string error;
  EXPECT_TRUE(PostRegisteredMessage("Quorrel_Menu", 1, 0, &error)) << "still listening";
}

// Only the messages the listener names go through; any other, a window system message by name
// included, is refused with a reason and never reaches a window.
TEST_F(MessageSocket, OnlyTheMessagesItTakesAreDelivered) {
  struct Case {
    const char* name;
    bool taken;
  };
  const Case cases[] = {{"Quorrel_Menu", true},  {"QUORREL_test", true}, {"WM_DESTROY", false},
                        {"WM_QUIT", false},      {"TaskbarCreated", false}, {"Quorrel_Resize", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = g_arrivals;
    testing::internal::CaptureStderr();
    std::string error;
    const bool posted = PostRegisteredMessage(c.name, 1, 0, &error);
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(posted, c.taken) << error;
    if (c.taken) {
      EXPECT_TRUE(PumpUntil([&] { return g_arrivals == before + 1; }));
      EXPECT_EQ(g_arrival.message, RegisterWindowMessage(c.name));
    } else {
      EXPECT_NE(error.find(c.name), std::string::npos) << error;
      EXPECT_NE(logged.find("does not take"), std::string::npos) << logged;
      DispatchQueued();
      EXPECT_EQ(g_arrivals, before);
    }
  }
}

// Idle peers, a peer that sends a byte now and then and a peer that never sends its line do not
// keep the listener from answering anybody else; beyond the cap a newcomer is told at once.
TEST_F(MessageSocket, SlowPeersNeverSilenceTheListener) {
  Peer idle1;
  Peer idle2;
  Peer trickling("que");
  ASSERT_TRUE(idle1.Connected() && idle2.Connected() && trickling.Connected());
  std::thread trickle([&] {
    for (char c : std::string("ry picture")) {
      trickling.Send(std::string(1, c));
      Sleep(150);
    }
  });
  std::string error;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(QueryListener("picture", &error).value_or("failed: " + error), "/pictures/a b.jpg");
  trickle.join();
  EXPECT_EQ(trickling.Answer(2000), "error request too long or unfinished") << "past its deadline";

  std::vector<std::unique_ptr<Peer>> crowd;
  for (std::size_t i = 0; i < kMostConnections; ++i) crowd.push_back(std::make_unique<Peer>());
  Sleep(50);  // the listener has taken them all
  Peer late("query picture\n");
  EXPECT_EQ(late.Answer(2000).rfind("error the show is busy", 0), 0u);
  crowd.clear();
  EXPECT_EQ(QueryListener("picture", &error).value_or("failed: " + error), "/pictures/a b.jpg");
}

// A request read only after its asker gave up (and reported it failed) is not carried out: a
// script that tries again never steps twice.
TEST_F(MessageSocket, ARequestWhoseAskerLeftIsNotCarriedOut) {
  Peer holding("query wait\n");  // keeps the listener busy until the gate opens
  Sleep(50);
  {
    Peer impatient("post Quorrel_Menu 7 0\n");
    ASSERT_TRUE(impatient.Connected());
  }  // gone before the listener reads it
  testing::internal::CaptureStderr();
  OpenGate();
  EXPECT_EQ(holding.Answer(2000), "ok waited");
  std::string error;
  ASSERT_TRUE(PostRegisteredMessage("Quorrel_Wheel", 1, 0, &error)) << error;
  DispatchQueued();
  const std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_arrivals, 1) << "only the later message arrived";
  EXPECT_EQ(g_arrival.message, RegisterWindowMessage("Quorrel_Wheel"));
  EXPECT_NE(logged.find("asker left"), std::string::npos) << logged;
}

TEST_F(MessageSocket, OnlyTheUserCanReachTheSocket) {
  struct stat folder {};
  struct stat socketFile {};
  std::string path = MessageSocketPath();
  ASSERT_EQ(::stat(path.substr(0, path.rfind('/')).c_str(), &folder), 0);
  ASSERT_EQ(::stat(path.c_str(), &socketFile), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  EXPECT_EQ(socketFile.st_mode & 0777, 0600u);
  EXPECT_TRUE(S_ISSOCK(socketFile.st_mode));
  EXPECT_TRUE(StartMessageListener()) << "already listening: nothing more to do";
}

TEST_F(MessageSocket, AConnectionOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  std::string path = MessageSocketPath();
  std::string folder = path.substr(0, path.rfind('/'));
  // Open the doors so that only the credentials check stands in the way.
  std::string runtime = folder.substr(0, folder.rfind('/'));
  std::string home = runtime.substr(0, runtime.rfind('/'));
  for (const std::string& each : {home, runtime, folder}) ::chmod(each.c_str(), 0711);
  ::chmod(path.c_str(), 0777);
  testing::internal::CaptureStderr();
  pid_t child = ::fork();
  if (child == 0) {
    if (::setuid(65534) != 0) ::_exit(2);
    // Straight to the socket: the tool itself already refuses a runtime folder not its own.
    Peer peer("post Quorrel_Menu 1 0\n");
    ::_exit(peer.Answer(2000).rfind("ok", 0) == 0 ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  Sleep(100);
  std::string logged = testing::internal::GetCapturedStderr();
  for (const std::string& each : {home, runtime, folder}) ::chmod(each.c_str(), 0700);
  ::chmod(path.c_str(), 0600);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(logged.find("another user"), std::string::npos) << logged;
  DispatchQueued();
  EXPECT_EQ(g_arrivals, 0);
}

TEST(MessageSocketClient, NobodyListening) {
  std::string error;
  EXPECT_FALSE(PostRegisteredMessage("Quorrel_Menu", 1, 0, &error));
  EXPECT_NE(error.find("no show is running"), std::string::npos) << error;
}

TEST(MessageRequests, ParseNumbersInBothBases) {
  std::string error;
  auto request = ParseMessageRequest("post Quorrel_Wheel 0xFF88FFFF -9223372036854775808", &error);
  ASSERT_TRUE(request) << error;
  EXPECT_EQ(request->wParam, 0xFF88FFFFu);
  EXPECT_EQ(request->lParam, INT64_MIN);
  EXPECT_FALSE(ParseMessageRequest("post Quorrel_Wheel 1 9223372036854775808", &error));
  EXPECT_FALSE(ParseMessageRequest("post Quorrel_Wheel 0x 1", &error));
  EXPECT_FALSE(ParseMessageRequest("", &error));
}

}  // namespace
