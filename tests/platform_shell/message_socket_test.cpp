// Registered messages from other processes through the user's socket.
#include "platform/user/message_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/kernel/kernel.h"
#include "platform/user/queue_integration.h"

namespace {

using namespace platform::user;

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
    ASSERT_TRUE(StartMessageListener([](const std::string& topic) -> std::optional<std::string> {
      if (topic == "picture") return std::string("/pictures/a b.jpg");
      return std::nullopt;
    }));
  }
  void TearDown() override {
    StopMessageListener();
    DestroyWindow(target);
    DiscardPendingMessages();
  }
  HWND target = nullptr;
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
      "post Quorrel_Menu 1 0 " + std::string(600, ' '),  // longer than a request may be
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
  // A delivered message is queued before the answer is written, so one pass finds it.
  MSG message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
  EXPECT_EQ(g_arrivals, 0);
  std::string error;
  EXPECT_TRUE(PostRegisteredMessage("Quorrel_Menu", 1, 0, &error)) << "still listening";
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
    std::string error;
    std::optional<std::string> answer = ExchangeRequest("post Quorrel_Menu 1 0", &error);
    ::_exit(answer && answer->rfind("ok", 0) == 0 ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  Sleep(100);
  std::string logged = testing::internal::GetCapturedStderr();
  for (const std::string& each : {home, runtime, folder}) ::chmod(each.c_str(), 0700);
  ::chmod(path.c_str(), 0600);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(logged.find("another user"), std::string::npos) << logged;
  PumpUntil([] { return false; });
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
