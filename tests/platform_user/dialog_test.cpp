// Message maps, C++ windows and the modal run of dialogs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user/dialog.h"
#include "platform/user/queue_integration.h"
#include "tests/platform_user/user_test_support.h"

namespace {

using namespace user_test;
using platform::user::Dialog;
using platform::user::MessageMap;

// Drives dialogs and windows with real sent and posted messages and checks which message map
// handler answers. BaseDialog and MainDialog each bind a table in their constructor; the derived
// table is searched first and the base one catches the rest. Handlers append to calls, which a
// test compares as one ordered list. DoModal returns only when the run has ended, so modal tests
// queue their work from OnInitDialog or start a thread there. The fixture drops leftover messages
// so that none reaches the next test on the same thread.
constexpr UINT kEngine = WM_USER + 6;
constexpr UINT kEndWith = WM_USER + 7;
constexpr UINT EN_CHANGE_CODE = 0x0300;
// NMHDR carries its code unsigned, so the negative number is kept as its bit pattern: -551 becomes
// 0xFFFFFDD9.
constexpr UINT kPageChanged = static_cast<UINT>(-551);
// Still 0 while the static tables are built. The table entry therefore has to read this variable
// at dispatch; a copy taken at construction would never match the number registered later.
UINT g_menuMessage = 0;  // registered after the tables are built, as the program does

class BaseDialog : public Dialog {
 public:
  // Runs before the body of a derived constructor, so the base table is bound first and the
  // derived one is added after it.
  BaseDialog() : Dialog(102) { BindMessageMap(kMessageMap); }
  std::vector<std::string> calls;

  LRESULT OnEngine(WPARAM code, LPARAM) {
    calls.push_back("base engine " + std::to_string(code));
    return 1;
  }
  void OnHelp() { calls.push_back("base help"); }

 protected:
  // Ends a modal run from inside a message: wParam becomes the value DoModal returns. Being
  // protected, the handler can be named in the derived table only as &MainDialog::OnEndWith, and
  // that expression still has the type of a BaseDialog member.
  LRESULT OnEndWith(WPARAM result, LPARAM) {
    EndDialog(static_cast<INT_PTR>(result));
    return 0;
  }

 private:
  static const MessageMap<BaseDialog> kMessageMap;
};

const MessageMap<BaseDialog> BaseDialog::kMessageMap = {
    MapMessage(kEngine, &BaseDialog::OnEngine),
    MapMessage(kEndWith, &BaseDialog::OnEndWith),
    MapCommand(32772, &BaseDialog::OnHelp),
};

class MainDialog : public BaseDialog {
 public:
  MainDialog() { BindMessageMap(kMessageMap); }
  BOOL initialised = FALSE;

  // Hides the base handler without overriding it, as neither is virtual. The order of the tables
  // decides which one runs, and the answers 2 and 1 tell them apart.
  LRESULT OnEngine(WPARAM code, LPARAM) {
    calls.push_back("derived engine " + std::to_string(code));
    return 2;
  }
  LRESULT OnMenu(WPARAM code, LPARAM) {
    calls.push_back("menu " + std::to_string(code));
    return 3;
  }
  void OnOptions() { calls.push_back("options"); }
  void OnFolderEdited() { calls.push_back("folder edited"); }
  // Notify handlers answer through result instead of a return value; the 77 written here comes
  // back from SendMessage.
  void OnPageChanged(NMHDR* header, LRESULT* result) {
    calls.push_back("page " + std::to_string(header->idFrom));
    *result = 77;
  }

 protected:
  BOOL OnInitDialog() override {
    initialised = TRUE;
    return TRUE;
  }

 private:
  static const MessageMap<MainDialog> kMessageMap;
};

// Keys take several forms: a message id, a variable that holds a registered id, a command id with
// or without a notification code, and a notify id with its code. A command entry without a code
// takes menu items (code 0) and accelerators (code 1).
const MessageMap<MainDialog> MainDialog::kMessageMap = {
    MapMessage(kEngine, &MainDialog::OnEngine),
    MapRegisteredMessage(g_menuMessage, &MainDialog::OnMenu),
    MapCommand(32771, &MainDialog::OnOptions),
    MapCommand(1001, EN_CHANGE_CODE, &MainDialog::OnFolderEdited),
    MapNotify(1000, kPageChanged, &MainDialog::OnPageChanged),
    MapMessage(kEndWith, &MainDialog::OnEndWith),  // a base handler in a derived table
};

class Dialogs : public ::testing::Test {
 protected:
  void TearDown() override { platform::user::DiscardPendingMessages(); }
};

TEST_F(Dialogs, MessageMapsDispatchByMessageIdAndCode) {
  MainDialog dialog;
  ASSERT_TRUE(dialog.Create(MakeRecorder()));
  HWND window = dialog.Handle();
  // Fetched while the dialog still exists: the recorder window was made inside the Create call and
  // has no other name by which to destroy it at the end.
  HWND owner = GetParent(window);
  EXPECT_TRUE(dialog.initialised);

  EXPECT_EQ(SendMessage(window, kEngine, 4, 0), 2) << "the derived table comes first";
  g_menuMessage = RegisterWindowMessage("UserTest_DialogMenu");
  EXPECT_EQ(SendMessage(window, g_menuMessage, 5, 0), 3);
  // MAKELONG puts the command id in the low word and the code in the high word, so the accelerator
  // form below is 0x00018003.
  SendMessage(window, WM_COMMAND, MAKELONG(32771, 0), 0);  // menu item
  SendMessage(window, WM_COMMAND, MAKELONG(32771, 1), 0);  // accelerator
  SendMessage(window, WM_COMMAND, MAKELONG(32771, 0x0300), 0);  // another code: not a menu command
  SendMessage(window, WM_COMMAND, MAKELONG(1001, 0x0300), 0);
  SendMessage(window, WM_COMMAND, MAKELONG(1001, 0), 0);  // the mapped code only
  SendMessage(window, WM_COMMAND, MAKELONG(32772, 0), 0);  // found in the base table
  NMHDR header{nullptr, 1000, kPageChanged};
  EXPECT_EQ(SendMessage(window, WM_NOTIFY, 1000, reinterpret_cast<LPARAM>(&header)), 77);
  // Same control, but a code one lower than the mapped one: no entry matches and the default
  // answer 0 comes back.
  NMHDR otherCode{nullptr, 1000, static_cast<UINT>(-552)};
  EXPECT_EQ(SendMessage(window, WM_NOTIFY, 1000, reinterpret_cast<LPARAM>(&otherCode)), 0);
  // Ten messages were sent and seven entries are expected. The three whose code has no entry must
  // leave no trace.
  EXPECT_EQ(dialog.calls, (std::vector<std::string>{"derived engine 4", "menu 5", "options", "options",
                                                    "folder edited", "base help", "page 1000"}));

  EXPECT_TRUE(SetWindowText(window, "Unmapped")) << "unmapped messages reach the default handling";
  char title[16];
  GetWindowText(window, title, sizeof title);
  EXPECT_STREQ(title, "Unmapped");
  EXPECT_TRUE(dialog.DestroyWindow());
  EXPECT_EQ(dialog.Handle(), nullptr);
  DestroyWindow(owner);
}

TEST_F(Dialogs, ModalRunAnswersTheEndDialogValue) {
  // Posted before the run: handled inside it.
  struct Poster : MainDialog {
    BOOL OnInitDialog() override {
      // kEngine has to be queued first, because handling kEndWith ends the run with 42.
      PostMessage(kEngine, 9, 0);
      PostMessage(kEndWith, 42, 0);
      return TRUE;
    }
  } poster;
  EXPECT_EQ(poster.DoModal(), 42);
  EXPECT_EQ(poster.calls, std::vector<std::string>{"derived engine 9"});
  EXPECT_EQ(poster.Handle(), nullptr) << "the window is gone after the run";
}

TEST_F(Dialogs, CloseCancelsAndTheOwnerIsDisabledMeanwhile) {
  HWND owner = MakeRecorder();
  struct Closing : Dialog {
    explicit Closing(HWND parent) : Dialog(147, parent) {}
    HWND owner = nullptr;
    // Starts as TRUE so that the test also fails if WM_CLOSE never arrives.
    BOOL ownerEnabledDuringRun = TRUE;
    BOOL OnInitDialog() override {
      PostMessage(WM_CLOSE);
      return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      // Sampled inside the run, because the owner is enabled again by the time DoModal returns.
      if (message == WM_CLOSE) ownerEnabledDuringRun = IsWindowEnabled(owner);
      return Dialog::WindowProc(message, wParam, lParam);
    }
  } dialog(owner);
  dialog.owner = owner;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_FALSE(dialog.ownerEnabledDuringRun);
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
}

TEST_F(Dialogs, EndDialogFromAnotherThreadWakesTheRun) {
  struct Waiting : Dialog {
    Waiting() : Dialog(147) {}
    std::thread ender;
    BOOL OnInitDialog() override {
      // The thread gets the plain handle, so it never touches the C++ object.
      HWND window = Handle();
      ender = std::thread([window] {
        // Gives the run time to start waiting, so that EndDialog has to wake it.
        Sleep(20);
        ::EndDialog(window, IDYES);
      });
      return TRUE;
    }
  } dialog;
  EXPECT_EQ(dialog.DoModal(), IDYES);
  // Joined before dialog goes out of scope: destroying a joinable std::thread terminates the
  // program.
  dialog.ender.join();
}

TEST_F(Dialogs, QuitEndsTheRunAndStaysForTheOuterLoop) {
  struct Quitting : Dialog {
    Quitting() : Dialog(147) {}
    BOOL OnInitDialog() override {
      PostQuitMessage(5);
      return TRUE;
    }
  } dialog;
  // No EndDialog value exists here, so the run reports -1.
  EXPECT_EQ(dialog.DoModal(), -1);
  MSG message;
  // GetMessage returns FALSE for WM_QUIT, which shows that the modal run left it queued with its
  // exit code 5.
  EXPECT_EQ(GetMessage(&message, nullptr, 0, 0), FALSE);
  EXPECT_EQ(message.wParam, 5u);
}

TEST_F(Dialogs, BuilderMakesTheControlsAndCanRefuse) {
  std::vector<UINT> built;
  // The lambda refers to the local vector built, so the builder must be taken away again before
  // this test returns.
  platform::user::SetDialogBuilder([&](HWND dialog, UINT templateId) {
    built.push_back(templateId);
    if (templateId == 999) return false;
    return CreateWindowEx(0, RecorderClass(), "OK", WS_CHILD, 0, 0, 10, 10, dialog,
                          reinterpret_cast<HMENU>(IDOK), nullptr, nullptr) != nullptr;
  });
  struct Clicking : Dialog {
    explicit Clicking(UINT id) : Dialog(id) {}
    BOOL OnInitDialog() override {
      HWND ok = GetDlgItem(Handle(), IDOK);
      // A button click as its parent would get it: id in the low word, BN_CLICKED in the high
      // word, the control in lParam. No table maps IDOK here, so the default handling ends the run
      // with it.
      PostMessage(WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
      return ok != nullptr;
    }
  } clicking(136), refused(999);
  EXPECT_EQ(clicking.DoModal(), IDOK);
  EXPECT_EQ(refused.DoModal(), -1);
  platform::user::SetDialogBuilder(nullptr);
  EXPECT_EQ(built, (std::vector<UINT>{136, 999}));
}

// A plain C++ window over a registered class: the object first, the class procedure after.
class RecorderWindow : public platform::user::Window {
 public:
  // Bound before Create is called, because WM_CREATE arrives during that call.
  RecorderWindow() { BindMessageMap(kMessageMap); }
  int created = 0;
  LRESULT OnCreate(WPARAM, LPARAM lParam) {
    // The CREATESTRUCT belongs to the message being handled, so the width is copied out instead of
    // keeping the pointer.
    created = reinterpret_cast<CREATESTRUCT*>(lParam)->cx;
    return 0;
  }

 private:
  static const MessageMap<RecorderWindow> kMessageMap;
};
const MessageMap<RecorderWindow> RecorderWindow::kMessageMap = {
    MapMessage(WM_CREATE, &RecorderWindow::OnCreate),
};

TEST_F(Dialogs, WindowObjectsSeeCreationAndPassTheRestToTheirClass) {
  Recorder::Instance().Clear();
  HWND window = nullptr;
  {
    // The inner block ends the object's life while window, declared outside, keeps the handle for
    // the last check.
    RecorderWindow object;
    ASSERT_TRUE(object.Create(0, RecorderClass(), "Object", 0, RECT{0, 0, 64, 32}, nullptr));
    window = object.Handle();
    EXPECT_EQ(object.created, 64) << "WM_CREATE reached the object";
    EXPECT_EQ(platform::user::Window::FromHandle(window), &object);
    EXPECT_EQ(object.SendMessage(kAddMessage, 1, 2), 3) << "the class procedure answers the rest";
    // The mapped handler answered WM_CREATE, so the class procedure behind the object never
    // recorded it.
    EXPECT_TRUE(Recorder::Instance().Of(window, WM_CREATE).empty());
  }
  EXPECT_FALSE(IsWindow(window)) << "an object that goes takes its window";
}

}  // namespace
