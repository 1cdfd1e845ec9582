// The dialogs open without a word from the toolkit on standard error (no widget below its
// minimum size), and the question of another thread goes with one click on No.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "options/disable_question_dlg.h"
#include "options/main_options.h"
#include "platform/gui/gui_desktop.h"
#include "platform/kernel/kernel.h"
#include "platform/user/control_input.h"
#include "platform/user/controls.h"
#include "res/program_resources.h"
#include "settings/settings.h"
#include "tests/platform_gui/gui_fixture.h"
#include "tests/platform_gui/x_session.h"

namespace gui_test {
namespace {

// Standard error goes to a file while it lives; Lines() answers what was written meanwhile.
class StandardErrorCapture {
 public:
  StandardErrorCapture() : path_(std::string(VELLORA_TEST_BINARY_DIR) + "/quiet_dialogs_stderr.txt") {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    if (std::FILE* file = std::fopen(path_.c_str(), "w")) {
      dup2(fileno(file), STDERR_FILENO);
      std::fclose(file);
    }
  }
  ~StandardErrorCapture() { Restore(); }

  std::string Text() {
    Restore();
    std::ifstream file(path_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }

  std::string path_;
  int saved_ = -1;
};

// The question as the wallpaper watcher shows it: on a thread of its own, without an owner.
class QuestionOnItsThread {
 public:
  QuestionOnItsThread()
      : thread_([this] {
          CSettings settings;
          Probe question(settings, opened_);
          result_ = question.DoModal();
          done_ = true;
        }) {}
  ~QuestionOnItsThread() {
    if (thread_.joinable()) thread_.join();
  }
  HWND Window() const { return opened_; }
  bool Done() const { return done_; }
  INT_PTR Result() const { return result_; }

 private:
  class Probe : public CDisableQuestionDlg {
   public:
    Probe(CSettings& settings, std::atomic<HWND>& opened) : CDisableQuestionDlg(settings), opened_(opened) {}

   protected:
    BOOL OnInitDialog() override {
      const BOOL result = CDisableQuestionDlg::OnInitDialog();
      opened_ = Handle();
      return result;
    }

   private:
    std::atomic<HWND>& opened_;
  };

  std::atomic<HWND> opened_{nullptr};
  std::atomic<bool> done_{false};
  std::atomic<INT_PTR> result_{0};
  std::thread thread_;
};

std::uint32_t PixelAt(ScreenReader& reader, POINT at) {
  std::vector<std::uint32_t> pixels;
  if (!reader.Read(RECT{at.x, at.y, at.x + 1, at.y + 1}, pixels) || pixels.empty()) return 0xFFFFFFFF;
  return pixels[0];
}

TEST_F(GuiTest, SheetPreviewAndQuestionOpenWithoutALineOnStandardError) {
  StandardErrorCapture capture;
  CSettings settings;
  settings.transitionCount = 1;
  settings.transitionList[0] = 5;
  ShowHost host;
  host.window = MakeTestWindow();
  SetScriptAction([&] {
    CMainOptions* sheet = TheOpenOptionsSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return platform::gui::ViewShown(sheet->Handle()); }, 5000));
    platform::gui::PumpEvents(300);
    for (int tab : {1, 2, 0}) {
      platform::user::ClickTab(sheet->Handle(), res::kSheetTabs, tab);
      platform::gui::PumpEvents(300);
      if (tab == 1) {  // the preview plays an effect
        platform::user::SelectListItem(sheet->Tabs().Page(1)->Handle(), res::kTransitionList, 4);
        platform::gui::PumpEvents(1500);
      }
    }
    ClickControl(sheet->Handle(), res::kSheetCancel);
  });
  GiveUpAfter(host.window, [] {
    ADD_FAILURE() << "the click on Cancel did not close the sheet";
    if (CMainOptions* open = TheOpenOptionsSheet()) open->EndDialog(IDCANCEL);
  });
  PostMessage(host.window, WM_APP, 0, 0);
  EXPECT_TRUE(OpenOptionsSheet(settings, host));
  DestroyWindow(host.window);

  QuestionOnItsThread question;
  ASSERT_TRUE(PumpUntil([&] { return question.Window() && platform::gui::ViewShown(question.Window()); }, 5000));
  platform::gui::PumpEvents(300);
  ClickControl(question.Window(), kDisableQuestionNo);
  EXPECT_TRUE(PumpUntil([&] { return question.Done(); }, 3000));
  platform::gui::PumpEvents(300);
  EXPECT_EQ(capture.Text(), "");
}

// The question of another thread leaves the screen with the one click on No that answers it,
// every time.
TEST_F(GuiTest, OneClickOnNoTakesTheQuestionOffTheScreen) {
  ScreenReader reader;
  for (int attempt = 0; attempt < 5; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    QuestionOnItsThread question;
    ASSERT_TRUE(PumpUntil([&] { return question.Window() && platform::gui::ViewShown(question.Window()); }, 5000));
    platform::gui::PumpEvents(200);
    RECT place{};
    ASSERT_TRUE(platform::gui::ViewScreenRect(question.Window(), &place));
    // A point of the question's face beside its text and buttons.
    const POINT face{place.left + 4, place.bottom - 4};
    ClickControl(question.Window(), kDisableQuestionNo);
    ASSERT_TRUE(PumpUntil([&] { return question.Done(); }, 3000)) << "the click answers the question";
    EXPECT_EQ(question.Result(), IDCANCEL);
    EXPECT_TRUE(PumpUntil([&] { return PixelAt(reader, face) == 0; }, 2000))
        << "the question's face is gone from the screen (the bare root is black)";
  }
}

// The question's thread ends it while no other window of the program is on screen: its widget
// leaves the screen with the sync that finds it gone, not at some later idle time of the toolkit.
TEST_F(GuiTest, AQuestionEndedOnItsThreadLeavesTheScreenAtTheNextSync) {
  const int shownBefore = platform::gui::ShownToolkitWindows();
  QuestionOnItsThread question;
  ASSERT_TRUE(PumpUntil([&] { return question.Window() && platform::gui::ViewShown(question.Window()); }, 5000));
  EXPECT_EQ(platform::gui::ShownToolkitWindows(), shownBefore + 1);
  PostMessage(GetDlgItem(question.Window(), kDisableQuestionNo), BM_CLICK, 0, 0);  // as the widget's click does
  for (int waited = 0; waited < 3000 && !question.Done(); waited += 10) Sleep(10);
  ASSERT_TRUE(question.Done());
  platform::gui::SyncViews();
  EXPECT_EQ(platform::gui::ShownToolkitWindows(), shownBefore);
}

}  // namespace
}  // namespace gui_test
