// Help that cannot be opened says so, naming the help file; help that opens says nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/user/data_exchange.h"
#include "platform/virtual/virtual_message_box.h"
#include "tests/app_desktop/main_window_fixture.h"

namespace desk_test {
namespace {

// Sends the Help command through the main window with different openers and looks at the recorded
// message boxes. Each case puts an opener's path in VELLORA_OPENER, posts kMenuHelp and pumps
// messages until a box is recorded or the rounds run out. The variable and the box records belong
// to the process, so both are cleared after the test, and the records before each case too.
class HelpFailure : public DesktopWindowTest {
 protected:
  void SetUp() override {
    DesktopWindowTest::SetUp();
    platform::user::SetApplicationTitle("Vellora");
  }
  void TearDown() override {
    ::unsetenv("VELLORA_OPENER");
    platform::virtual_desktop::ClearMessageBoxRecords();
    DesktopWindowTest::TearDown();
  }
  // An opener script that ends with `status`.
  static std::string OpenerEndingWith(int status) {
    const std::string folder = std::string(std::getenv("VELLORA_TEST_HOME")) + "/help failure";
    std::filesystem::create_directories(folder);
    const std::string opener = folder + "/open-" + std::to_string(status);
    // The temporary stream closes the file at the end of this statement; Linux refuses to execute
    // a script that is still open for writing.
    std::ofstream(opener) << "#!/bin/sh\nexit " << status << "\n";
    ::chmod(opener.c_str(), 0700);
    return opener;
  }
};

TEST_F(HelpFailure, AMissingOrFailingOpenerGivesAMessageBoxNamingTheHelpFile) {
  struct Case {
    const char* what;
    std::string opener;
    bool said;
  };
  const Case cases[] = {
      {"no such program", "/nonexistent/xdg-open", true},
      {"the opener fails (no program for the pages)", OpenerEndingWith(3), true},
      {"the opener succeeds", OpenerEndingWith(0), false},
  };
  const std::string helpFile = HelpCommand().back();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::virtual_desktop::ClearMessageBoxRecords();
    ::setenv("VELLORA_OPENER", c.opener.c_str(), 1);
    PostMessage(window->handle, WM_COMMAND, kMenuHelp, 0);
    // 300 rounds of 5 ms are about 1.5 seconds. The opener that succeeds uses up the whole wait,
    // which is how its silence is shown.
    const bool boxShown = PumpUntil([] { return !platform::virtual_desktop::MessageBoxRecords().empty(); }, 300);
    EXPECT_EQ(boxShown, c.said);
    if (!c.said) continue;
    const auto records = platform::virtual_desktop::MessageBoxRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].text.find(helpFile), std::string::npos) << records[0].text;
    EXPECT_EQ(records[0].caption, "Vellora");
  }
}

}  // namespace
}  // namespace desk_test
