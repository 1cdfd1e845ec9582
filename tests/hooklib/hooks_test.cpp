// The hook procedures in the shell's thread and what they report.
#include <cstdlib>
#include <string>

#include "tests/hooklib/hook_fixture.h"

namespace {

using namespace hook_test;

// Posts and sends messages to windows of the emulated shell and checks which of them the hooks
// pass on to the notify window, and with which parameters. The fixture hooks the icon view before
// each test and records the registered messages that arrive, so the tests count and index notes in
// that shared record. Reports come from the shell's thread, so a test has to pump its own messages
// until the expected note is there, or for a quarter second when none should come.
struct QueuedCase {
  const char* what;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  const char* reported;  // null: nothing
  WPARAM reportedWParam;
};

TEST_F(HookedShell, QueuedMessagesOfTheIconViewAreReported) {
  // Keys are reported as wheel turns, with the distance in the high word: 0xFF88 is -120 as a
  // signed 16-bit number, for space and page down, and 0x0078 is +120, for page up. A real wheel
  // message keeps its wParam, here 0xFF10 or -240.
  const QueuedCase cases[] = {
      {"space", WM_KEYDOWN, VK_SPACE, 0x00390001, "Quorrel_Wheel", 0xFF88FFFF},
      {"page down", WM_KEYDOWN, VK_NEXT, 0x01510001, "Quorrel_Wheel", 0xFF88FFFF},
      {"page up", WM_KEYDOWN, VK_PRIOR, 0x01490001, "Quorrel_Wheel", 0x00780000},
      {"another key", WM_KEYDOWN, 'A', 0x001E0001, nullptr, 0},
      {"pointer", WM_MOUSEMOVE, 0x0001, MAKELONG(12, 34), "Quorrel_Mouse", 0x0001},
      {"wheel", WM_MOUSEWHEEL, 0xFF100000, MAKELONG(5, 6), "Quorrel_Wheel", 0xFF100000},
      {"a click", WM_LBUTTONDBLCLK, 0, 0, nullptr, 0},
  };
  for (const QueuedCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t before = Notes().size();
    PostMessage(iconView, c.message, c.wParam, c.lParam);
    // A TEST message after the case: its echo marks the end of what the case produced.
    PostMessage(iconView, Name("Quorrel_TEST"), 0, 0);
    // Both messages go through the same queue in order, so once the echo is the last note,
    // whatever the case produced is already recorded before it.
    ASSERT_TRUE(PumpUntil([&] {
      auto notes = Notes();
      return notes.size() > before && notes.back().message == Name("Quorrel_TEST");
    }));
    auto notes = Notes();
    // Cuts out the earlier notes and the echo: with 2 notes before and 4 now, only the note at
    // index 2 remains.
    std::vector<Note> produced(notes.begin() + static_cast<long>(before), notes.end() - 1);
    if (!c.reported) {
      EXPECT_TRUE(produced.empty());
      continue;
    }
    ASSERT_EQ(produced.size(), 1u);
    EXPECT_EQ(produced[0].message, Name(c.reported));
    EXPECT_EQ(produced[0].wParam, c.reportedWParam);
    EXPECT_EQ(produced[0].lParam, c.lParam) << "the message's own lParam";
  }
}

TEST_F(HookedShell, KeyRepeatReportsEveryRepetition) {
  // Bit 30 of the lParam is set, which marks a key that was already down, so these count as
  // auto-repeat and must not be dropped.
  for (int i = 0; i < 3; ++i) PostMessage(iconView, WM_KEYDOWN, VK_NEXT, 0x41510001);
  ASSERT_TRUE(PumpUntil([&] { return Notes().size() >= 3; }));
  // Pumps on after the third note, so that a surplus report would still be counted.
  PumpAWhile();
  EXPECT_EQ(Notes().size(), 3u);
}

TEST_F(HookedShell, SentSizeAndActivationOfAnyShellWindow) {
  struct SentCase {
    const char* what;
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const char* reported;
    WPARAM reportedWParam;
  };
  // A made-up handle, used only as the lParam of WM_ACTIVATE, where the other window of the change
  // is named. A deactivation that names one is not reported; with 0 there it is.
  HWND other = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234));
  // A null window stands for the icon view. Only the low word of WM_ACTIVATE's wParam tells
  // activation: MAKELONG(2, 1) is a click with the minimised flag in the high word, and is still
  // reported as 0.
  const SentCase cases[] = {
      {"size of the icon view", nullptr, WM_SIZE, 0, MAKELONG(800, 600), "Quorrel_Resize", 0},
      {"size of Program Manager", progman, WM_SIZE, 0, 0, "Quorrel_Resize", 0},
      {"deactivated", progman, WM_ACTIVATE, WA_INACTIVE, 0, "Quorrel_Focus", 1},
      {"activated", progman, WM_ACTIVATE, 1, 0, "Quorrel_Focus", 0},
      {"activated by a click, minimised", progman, WM_ACTIVATE, MAKELONG(2, 1), 0, "Quorrel_Focus", 0},
      {"deactivated for another window", progman, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(other),
       nullptr, 0},
      {"test sent", nullptr, Name("Quorrel_TEST"), 0, 0, "Quorrel_TEST", 0},
  };
  for (const SentCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t before = Notes().size();
    SendMessage(c.window ? c.window : iconView, c.message, c.wParam, c.lParam);
    if (!c.reported) {
      PumpAWhile();
      EXPECT_EQ(Notes().size(), before);
      continue;
    }
    ASSERT_TRUE(PumpUntil([&] { return Notes().size() > before; }));
    // The first note after the count taken before sending belongs to this case.
    Note note = Notes()[before];
    EXPECT_EQ(note.message, Name(c.reported));
    EXPECT_EQ(note.wParam, c.reportedWParam);
    // Sent messages are reported without their lParam, even for the 800 x 600 size, unlike the
    // queued ones above.
    EXPECT_EQ(note.lParam, 0);
  }
}

TEST_F(HookedShell, OnlyWatchedWindowsQueuedMessagesCount) {
  PostMessage(progman, WM_MOUSEMOVE, 0, MAKELONG(1, 1));
  PumpAWhile();
  EXPECT_TRUE(Notes().empty()) << "Program Manager is not watched";

  // The second watched window adds to the icon view; the fixture had set it to NO_WINDOW.
  SetCat(progman);
  PostMessage(progman, WM_MOUSEMOVE, 0, MAKELONG(2, 2));
  ASSERT_TRUE(PumpUntil([&] { return Notes().size() == 1; }));
  EXPECT_EQ(Notes()[0].lParam, MAKELONG(2, 2)) << "the second watched window";

  // Without a second window, a message of no window counts as watched.
  SetCat(nullptr);
  // A thread message carries a null window handle, which equals the null second window.
  PostThreadMessage(platform::shell::ShellThreadId(), WM_MOUSEMOVE, 0, MAKELONG(3, 3));
  ASSERT_TRUE(PumpUntil([&] { return Notes().size() == 2; }));
  // NO_WINDOW differs from null, so the same kind of thread message no longer matches and the
  // count stays at 2.
  SetCat(NO_WINDOW);
  PostThreadMessage(platform::shell::ShellThreadId(), WM_MOUSEMOVE, 0, MAKELONG(4, 4));
  PumpAWhile();
  EXPECT_EQ(Notes().size(), 2u);
}

TEST_F(HookedShell, RemovingTheHooksEndsTheReportsAndKeepsTheWindows) {
  zindel::DogData& dog = zindel::Dog();
  EXPECT_NE(dog.callHook.load(), 0u);
  EXPECT_NE(dog.messageHook.load(), 0u);
  EXPECT_EQ(dog.firstWindow.load(), zindel::AsValue(iconView));
  EXPECT_EQ(dog.notifyWindow.load(), zindel::AsValue(notify));
  // The stored form of NO_WINDOW, set by the fixture; a 0 here would let messages without a window
  // through.
  EXPECT_EQ(dog.secondWindow.load(), 0xFFFFFFFEu);

  EXPECT_TRUE(GetDog(nullptr, nullptr));
  EXPECT_EQ(dog.callHook.load(), 0u);
  EXPECT_EQ(dog.messageHook.load(), 0u);
  EXPECT_EQ(dog.firstWindow.load(), zindel::AsValue(iconView)) << "the windows stay";
  EXPECT_EQ(dog.notifyWindow.load(), zindel::AsValue(notify));
  // One posted and one sent message, so that both the message hook and the call hook are shown to
  // be gone.
  PostMessage(iconView, WM_MOUSEMOVE, 0, 0);
  SendMessage(iconView, WM_SIZE, 0, 0);
  PumpAWhile();
  EXPECT_TRUE(Notes().empty());
  EXPECT_TRUE(GetDog(nullptr, nullptr)) << "removing again is harmless";
}

TEST_F(HookedShell, HookingAgainAddsASecondPairAndForgetsTheFirst) {
  // The fixture has already installed a pair, so this call makes two, and one posted message gives
  // two notes.
  ASSERT_TRUE(GetDog(iconView, notify));
  PostMessage(iconView, WM_MOUSEMOVE, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return Notes().size() == 2; })) << "both pairs report";
  GetDog(nullptr, nullptr);  // removes only the pair it remembers
  PostMessage(iconView, WM_MOUSEMOVE, 0, 0);
  // Two notes from before plus one from the pair that is left make 3.
  ASSERT_TRUE(PumpUntil([&] { return Notes().size() == 3; }));
  PumpAWhile();
  EXPECT_EQ(Notes().size(), 3u) << "the forgotten pair still reports";
  platform::shell::StopShell();  // its thread's end takes the forgotten pair along
}

TEST_F(HookedShell, AWindowOfNoThreadCannotBeHooked) {
  // The window class was registered when the fixture made its notify window, so it can be used
  // here directly.
  HWND gone = CreateWindowEx(0, "HookTestNotify", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  EXPECT_FALSE(GetDog(gone, notify));
  // The failed call leaves both stored handles at 0, although the fixture had hooked the icon view
  // successfully before it.
  EXPECT_EQ(zindel::Dog().messageHook.load(), 0u);
  EXPECT_EQ(zindel::Dog().callHook.load(), 0u);
}

TEST_F(HookedShell, AShellRestartTakesTheHooksAlong) {
  platform::shell::RestartShell();
  HWND newView = platform::shell::IconViewWindow();
  ASSERT_NE(newView, nullptr);
  EXPECT_NE(newView, iconView);
  PostMessage(newView, WM_MOUSEMOVE, 0, 0);
  PumpAWhile();
  // Other registered messages may have come in during the restart, so the check is only that the
  // last note is no pointer report.
  EXPECT_TRUE(Notes().empty() || Notes().back().message != Name("Quorrel_Mouse"));
  // The hooks went with the old shell thread, so they have to be installed again on the new icon
  // view.
  ASSERT_TRUE(GetDog(newView, notify));
  PostMessage(newView, WM_MOUSEMOVE, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return !Notes().empty() && Notes().back().message == Name("Quorrel_Mouse"); }));
}

}  // namespace
