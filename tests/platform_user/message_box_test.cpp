// Message boxes on the virtual desktop, and the presenter seam for a real desktop.
#include <gtest/gtest.h>

#include "platform/user/message_box.h"
#include "platform/virtual/virtual_message_box.h"

namespace {

using platform::virtual_desktop::ClearMessageBoxRecords;
using platform::virtual_desktop::MessageBoxRecords;
using platform::virtual_desktop::PresetMessageBoxAnswer;

// Checks message boxes without a screen: the virtual desktop answers at once with a preset answer
// or the default button, and records each box it has shown. A presenter set through
// SetMessageBoxPresenter takes over, and then nothing is recorded until it is set back to null.
// Records outlive a single call, so the fixture clears them before and after each test.
class MessageBoxes : public ::testing::Test {
 protected:
  void SetUp() override { ClearMessageBoxRecords(); }
  void TearDown() override { ClearMessageBoxRecords(); }
};

TEST_F(MessageBoxes, DefaultAnswerIsTheDefaultButton) {
  struct Case {
    UINT style;
    int answer;
  };
  // The default button is chosen by position: MB_YESNOCANCEL offers Yes, No and Cancel, so
  // MB_DEFBUTTON3 gives IDCANCEL. Without such a flag it is the first button.
  const Case cases[] = {
      {MB_OK | MB_ICONWARNING, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_YESNO, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON4, IDABORT},  // no fourth button: the first
      {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageBox(nullptr, "t", "c", c.style), c.answer) << std::hex << c.style;
  // The button sets end at 6, MB_CANCELTRYCONTINUE. A refused box is not recorded either, so the
  // record count below still equals the number of cases.
  EXPECT_EQ(MessageBox(nullptr, "t", "c", 7), 0) << "an unknown button set";
  EXPECT_EQ(MessageBoxRecords().size(), std::size(cases));
}

TEST_F(MessageBoxes, RecordsAndPresetAnswers) {
  // An arbitrary non-null value that the test only compares with the record.
  HWND owner = reinterpret_cast<HWND>(0x1234);
  // Presets are used in order: the first box takes IDNO, the second meets IDRETRY, which MB_YESNO
  // lacks, and falls back to its default IDYES.
  PresetMessageBoxAnswer(IDNO);
  PresetMessageBoxAnswer(IDRETRY);  // not a button of the next box: refused there
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBox(owner, "Stop the show?", "Vellora", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBox(nullptr, "Second", "Vellora", MB_YESNO), IDYES);
  EXPECT_EQ(MessageBox(nullptr, "Third", nullptr, MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND), IDOK);
  std::string printed = testing::internal::GetCapturedStderr();

  auto records = MessageBoxRecords();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].owner, owner);
  EXPECT_EQ(records[0].text, "Stop the show?");
  EXPECT_EQ(records[0].caption, "Vellora");
  EXPECT_EQ(records[0].style, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(records[0].answer, IDNO);
  EXPECT_EQ(records[1].answer, IDYES);
  // A null caption is replaced by "Error", as Windows does.
  EXPECT_EQ(records[2].caption, "Error");
  EXPECT_EQ(records[2].style, MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
  EXPECT_NE(printed.find("Vellora: Stop the show?"), std::string::npos) << printed;
}

TEST_F(MessageBoxes, APresenterReplacesTheVirtualBoxes) {
  struct Presenter : platform::user::MessageBoxPresenter {
    platform::user::MessageBoxRequest seen;
    int Present(const platform::user::MessageBoxRequest& request) override {
      seen = request;
      return IDCANCEL;
    }
  };
  // Shared ownership keeps the presenter alive after it is unset below, so what it has seen can
  // still be read.
  auto presenter = std::make_shared<Presenter>();
  platform::user::SetMessageBoxPresenter(presenter);
  // IDCANCEL differs from the default IDOK, so this answer can only have come from the presenter.
  EXPECT_EQ(MessageBox(nullptr, "Real", "Vellora", MB_OKCANCEL), IDCANCEL);
  platform::user::SetMessageBoxPresenter(nullptr);
  EXPECT_EQ(presenter->seen.text, "Real");
  EXPECT_EQ(presenter->seen.style, MB_OKCANCEL);
  EXPECT_TRUE(MessageBoxRecords().empty());
  EXPECT_EQ(MessageBox(nullptr, "Virtual", "Vellora", MB_OKCANCEL), IDOK);
  EXPECT_EQ(MessageBoxRecords().size(), 1u);
}

}  // namespace
