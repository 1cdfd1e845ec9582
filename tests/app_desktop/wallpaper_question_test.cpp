// Another wallpaper set while the show runs: the question (dialog 147) with its remembered
// answers, and the watcher that stops the show or removes the other wallpaper.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "settings/settings.h"
#include "app/wallpaper_watcher.h"
#include "options/disable_question_dlg.h"
#include "platform/kernel/kernel.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "platform/user/dialog.h"
#include "platform/user/queue_integration.h"
#include "platform/user/system_params.h"
#include "platform/virtual/virtual_desktop.h"

namespace {

// Drives the question and the watcher from both sides: as the user who answers and as the show
// that reacts. The question blocks its caller, so tests run it on a second thread, wait for its
// window, post a press or a close, and take the result when that thread ends. Most watcher tests
// call Look() themselves with counting callbacks, which keeps each step exact; the later ones use
// the real question and Quit(). Stored answers, the dialog builder and the wallpaper outlive a
// test, so the fixture resets them.
constexpr UINT kSetCheck = 0x00F1;

// The tick lives in the window's user data, so what a test sets with kSetCheck is what the dialog
// reads back with kButtonGetCheck. A new button starts at 0, not ticked.
LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kButtonGetCheck) return GetWindowLongPtr(window, GWLP_USERDATA);
  if (message == kSetCheck) {
    SetWindowLongPtr(window, GWLP_USERDATA, static_cast<LONG_PTR>(wParam));
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// The controls of dialog 147 as the dialog runtime makes them, at a size of 400 x 150 pixels.
bool BuildQuestion(HWND dialog, UINT templateId) {
  if (templateId != kDisableQuestionTemplate) return true;
  MoveWindow(dialog, 0, 0, 400, 150, FALSE);
  SetWindowText(dialog, "Vellora");
  struct Control {
    int id;
    const char* text;
  };
  for (Control c : {Control{-1, kDisableQuestionText}, Control{kDisableQuestionYes, kDisableQuestionYesText},
                    Control{kDisableQuestionNo, kDisableQuestionNoText},
                    Control{kDisableQuestionDontAsk, kDisableQuestionDontAskText}}) {
    // For a child window the menu argument is its control id. Going through intptr_t widens the
    // int to pointer size with its sign, so -1 stays -1.
    CreateWindowEx(0, "QuestionTestButton", c.text, WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, dialog,
                   reinterpret_cast<HMENU>(static_cast<std::intptr_t>(c.id)), nullptr, nullptr);
  }
  return true;
}

// The answers are stored as 0 or 1, so the default 99 can only mean that the value is missing.
DWORD StoredDword(const char* name) { return CSettings::ReadSettingDword(name, 99); }

// A key that can't be opened ends it early, and deleting a value that isn't there fails without
// effect, so it can run before anything was stored.
void ForgetStoredAnswers() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, settings_names::kKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValue(key, settings_names::kAsked);
  RegDeleteValue(key, settings_names::kDisableMe);
  RegCloseKey(key);
}

// The question open on another thread (as on the watcher's), found and answered by the test.
// Its window exists before its set-up has run; it is shown once set up.
HWND WaitForQuestion() {
  // Looks up to 400 times, 5 ms apart, nominally two seconds, then gives null so the caller can
  // report a question that never appeared.
  for (int i = 0; i < 400; ++i) {
    HWND dialog = FindWindow(WC_DIALOG, "Vellora");
    if (dialog && IsWindowVisible(dialog)) return dialog;
    Sleep(5);
  }
  return nullptr;
}

// The tick is sent and so in place before the command arrives. The command is posted, so the
// test's thread doesn't wait inside a dialog that is closing.
void Press(HWND dialog, int id, bool ticked) {
  SendDlgItemMessage(dialog, kDisableQuestionDontAsk, kSetCheck, ticked ? 1 : 0, 0);
  PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

class Question : public ::testing::Test {
 protected:
  // Runs again for the suite derived from this fixture; registering the class name a second time
  // fails, and the result is ignored because the class is already there.
  static void SetUpTestSuite() {
    WNDCLASS button{};
    button.lpfnWndProc = ButtonProc;
    button.lpszClassName = "QuestionTestButton";
    RegisterClass(&button);
  }
  void SetUp() override {
    platform::user::SetDialogBuilder(BuildQuestion);
    ForgetStoredAnswers();
  }
  void TearDown() override {
    platform::user::SetDialogBuilder({});
    platform::desktop::ResetDesktopState();
    // The watcher tests expect no other wallpaper at their first Look(), so one set by an earlier
    // test must not remain.
    platform::shell::SetDesktopWallpaper("");
  }
  // Shows the question on its own thread; `answer` presses a button or closes it.
  INT_PTR Ask(const std::function<void(HWND)>& answer) {
    // The async policy is needed: a deferred call would start only at get(), and the wait for the
    // window would find nothing.
    std::future<INT_PTR> result = std::async(std::launch::async, [this] { return AskDisableQuestion(settings); });
    HWND dialog = WaitForQuestion();
    EXPECT_NE(dialog, nullptr);
    if (dialog) {
      shownAt = RECT{};
      // Read before answering, since the window is gone once the question ends.
      GetWindowRect(dialog, &shownAt);
      answer(dialog);
    }
    return result.get();
  }
  CSettings settings;
  RECT shownAt{};
};

TEST_F(Question, ItsAnswersAndWhatTheyStore) {
  struct Case {
    const char* what;
    int button;
    bool ticked;
    INT_PTR result;
    DWORD asked;      // stored; 99: nothing stored
    DWORD disableMe;
  };
  const Case cases[] = {
      {"yes, remembered", kDisableQuestionYes, true, IDOK, 1, 1},
      {"no, remembered", kDisableQuestionNo, true, IDCANCEL, 1, 0},
      {"yes, once", kDisableQuestionYes, false, IDOK, 99, 99},
      {"no, once", kDisableQuestionNo, false, IDCANCEL, 99, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForgetStoredAnswers();
    // Starting from the opposite value means the check below passes only if the dialog wrote it.
    // For "no, once" it starts true and must end false, with both registry values still 99.
    settings.asked = !c.ticked;  // the dialog sets or clears it
    EXPECT_EQ(Ask([&](HWND dialog) { Press(dialog, c.button, c.ticked); }), c.result);
    EXPECT_EQ(settings.asked.Get(), c.ticked);
    EXPECT_EQ(StoredDword(settings_names::kAsked), c.asked);
    EXPECT_EQ(StoredDword(settings_names::kDisableMe), c.disableMe);
    EXPECT_FALSE(settings.disableMe.Get()) << "the caller decides what to do";
  }
}

// The box is ticked before closing, so storing it would leave 1 in the registry instead of 99. The
// result is the same IDCANCEL as for No, so it doesn't tell the two apart.
TEST_F(Question, ClosingItTouchesNothing) {
  settings.asked = true;
  EXPECT_EQ(Ask([](HWND dialog) {
              SendDlgItemMessage(dialog, kDisableQuestionDontAsk, kSetCheck, 1, 0);
              PostMessage(dialog, WM_CLOSE, 0, 0);
            }),
            IDCANCEL);
  EXPECT_TRUE(settings.asked.Get());
  EXPECT_EQ(StoredDword(settings_names::kAsked), 99u);
}

TEST_F(Question, ItIsCentredOnTheScreen) {
  Ask([](HWND dialog) { PostMessage(dialog, WM_CLOSE, 0, 0); });
  EXPECT_EQ(shownAt.left, (1024 - 400) / 2);
  EXPECT_EQ(shownAt.top, (768 - 150) / 2);
  EXPECT_EQ(shownAt.right - shownAt.left, 400);
  // On a screen narrower than the dialog it goes left of the screen (halved by a shift).
  platform::desktop::SetDisplayMode(platform::desktop::DisplayMode{321, 149, 32, 60});
  Ask([](HWND dialog) { PostMessage(dialog, WM_CLOSE, 0, 0); });
  // 321 - 400 is -79: the shift rounds down to -40, where a division by 2 would give -39. Likewise
  // the top is -1 for 149 - 150, not 0.
  EXPECT_EQ(shownAt.left, (321 - 400) >> 1);
  EXPECT_EQ(shownAt.left, -40);
  EXPECT_EQ(shownAt.top, -1);
}

// ---- The watcher ----

// Counted on the watcher's thread, read on the test's.
struct WatcherLog {
  std::atomic<int> stops = 0;
  std::atomic<int> restarts = 0;
  std::atomic<int> questions = 0;
};

class Watcher : public Question {
 protected:
  // The callbacks go in the order stop, restart, ask. They hold the log by reference, so it must
  // outlive the watcher; the fixed answer is copied.
  CWallpaperWatcher MakeWatcher(WatcherLog& log, INT_PTR answer) {
    return CWallpaperWatcher(settings, {[&log] { ++log.stops; }, [&log] { ++log.restarts; },
                                        [&log, answer] {
                                          ++log.questions;
                                          return answer;
                                        }});
  }
};

std::string SystemWallpaper() {
  char path[260] = {};
  SystemParametersInfo(SPI_GETDESKWALLPAPER, sizeof(path), path, 0);
  return path;
}

TEST(OtherWallpaper, TheRegistryValueDecides) {
  platform::shell::SetDesktopWallpaper("/pictures/beach.png");
  EXPECT_TRUE(HasOtherWallpaper());
  ClearOtherWallpaper();
  EXPECT_FALSE(HasOtherWallpaper());
  EXPECT_EQ(SystemWallpaper(), "");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
  DWORD type = 0;
  DWORD size = 99;
  // Clearing keeps the value as an empty REG_SZ instead of deleting it, so the query must still
  // succeed. The null data pointer asks for type and size only, and the size preset to 99 shows
  // that 0 was really reported.
  EXPECT_EQ(RegQueryValueEx(key, "Wallpaper", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 0u) << "no data bytes";
  // A path longer than the 260-byte buffer is another wallpaper too.
  platform::shell::SetDesktopWallpaper("/" + std::string(300, 'p'));
  EXPECT_TRUE(HasOtherWallpaper());
  // A plain TEST has no fixture to tidy up after it, so it removes the long path itself.
  ClearOtherWallpaper();
}

TEST_F(Watcher, YesStopsTheShowUntilTheWallpaperIsGone) {
  WatcherLog log;
  settings.asked = false;
  CWallpaperWatcher watcher = MakeWatcher(log, IDOK);
  // Start() is never called here, so Look() runs on the test's thread and the counts are final
  // when it returns.
  watcher.Look();
  EXPECT_EQ(log.questions, 0) << "no other wallpaper";
  platform::shell::SetDesktopWallpaper("/pictures/beach.png");
  watcher.Look();
  EXPECT_EQ(log.questions, 1);
  EXPECT_EQ(log.stops, 1);
  EXPECT_TRUE(watcher.Disabled());
  EXPECT_TRUE(settings.disableMe.Get());
  watcher.Look();
  EXPECT_EQ(log.questions, 1) << "stopped: nothing more while it stays";
  EXPECT_EQ(log.stops, 1);
  EXPECT_TRUE(HasOtherWallpaper()) << "the other wallpaper stays visible";
  platform::shell::SetDesktopWallpaper("");
  watcher.Look();
  EXPECT_EQ(log.restarts, 1);
  EXPECT_FALSE(watcher.Disabled());
}

TEST_F(Watcher, NoRemovesTheWallpaperAndAsksAgainNextTime) {
  WatcherLog log;
  settings.asked = false;
  CWallpaperWatcher watcher = MakeWatcher(log, IDCANCEL);
  platform::shell::SetDesktopWallpaper("/pictures/beach.png");
  watcher.Look();
  EXPECT_EQ(log.stops, 0);
  EXPECT_FALSE(HasOtherWallpaper());
  EXPECT_EQ(SystemWallpaper(), "");
  platform::shell::SetDesktopWallpaper("/pictures/forest.png");
  // The first No removed the picture but asked is still false, so a new picture counts as a new
  // case and brings the second question.
  watcher.Look();
  EXPECT_EQ(log.questions, 2);
}

TEST_F(Watcher, RememberedAnswersAreUsedWithoutAQuestion) {
  WatcherLog log;
  settings.asked = true;
  settings.disableMe = false;
  // The callback would answer yes, so the removal below can only come from the stored disableMe =
  // false.
  CWallpaperWatcher watcher = MakeWatcher(log, IDOK);
  platform::shell::SetDesktopWallpaper("/pictures/beach.png");
  watcher.Look();
  EXPECT_EQ(log.questions, 0);
  EXPECT_FALSE(HasOtherWallpaper()) << "removed without a question";
  settings.disableMe = true;
  platform::shell::SetDesktopWallpaper("/pictures/beach.png");
  watcher.Look();
  EXPECT_EQ(log.questions, 0);
  EXPECT_EQ(log.stops, 1);
}

TEST_F(Watcher, TheThreadAsksWithinTwoSecondsAndQuitClosesTheQuestion) {
  SetTimeScale(0.05);
  WatcherLog log;
  settings.asked = false;
  // Uses the real question instead of a fixed answer, so the callback holds the watcher's thread
  // until the dialog ends.
  CWallpaperWatcher watcher(settings, {[&log] { ++log.stops; }, [&log] { ++log.restarts; },
                                       [this] {
                                         return AskDisableQuestion(settings);
                                       }});
  watcher.Start();
  platform::shell::SetDesktopWallpaper("/pictures/beach.png");
  HWND dialog = WaitForQuestion();
  ASSERT_NE(dialog, nullptr);
  // Left unticked so that asked stays false; a remembered yes would stop the show for the next
  // picture without opening a question.
  Press(dialog, kDisableQuestionYes, false);
  for (int i = 0; i < 400 && log.stops == 0; ++i) Sleep(5);
  EXPECT_EQ(log.stops, 1);
  platform::shell::SetDesktopWallpaper("");
  for (int i = 0; i < 400 && log.restarts == 0; ++i) Sleep(5);
  EXPECT_EQ(log.restarts, 1);
  // Another wallpaper again, and Quit while the question is open: the watcher ends.
  platform::shell::SetDesktopWallpaper("/pictures/forest.png");
  ASSERT_NE(WaitForQuestion(), nullptr);
  // Nobody presses a button this time, so Quit() itself has to end the dialog that the watcher's
  // thread is in.
  watcher.Quit();
  SetTimeScale(1);
}

}  // namespace

namespace {

// Quit can come just before the watcher's thread opens the question (the quit flag was read,
// the dialog not yet set up): the question then closes itself instead of waiting for an answer
// that no one will give, and the watcher's thread can be joined.
TEST_F(Watcher, AQuestionOpenedAfterQuitClosesItself) {
  WatcherLog log;
  CWallpaperWatcher watcher(settings, {[&log] { ++log.stops; }, [&log] { ++log.restarts; },
                                       [this] { return AskDisableQuestion(settings); }});
  // The watcher's thread was never started, so this call only leaves the quit state that the
  // question opened next has to notice.
  watcher.Quit();
  std::future<INT_PTR> answer = std::async(std::launch::async, [this] { return AskDisableQuestion(settings); });
  // On a timeout the failure is recorded first and the question then closed by hand, because get()
  // below would otherwise block the whole test run.
  if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the question waited for an answer after Quit";
    if (HWND question = WaitForQuestion()) PostMessage(question, WM_CLOSE, 0, 0);
  }
  EXPECT_EQ(answer.get(), IDCANCEL);
  EXPECT_EQ(log.stops, 0);
}

}  // namespace
