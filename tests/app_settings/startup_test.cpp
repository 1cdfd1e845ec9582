/*
 * Runs the start-up routine of CMainApp inside the test process and checks which outcome it
 * reaches: main window closed, second copy or wrong platform. A callback usually takes the place
 * of the main window and counts its runs, while registry values, message box records and named
 * mutexes show what the routine touched. The fixture restores the stored values and the reported
 * platform family, which outlive the application object. The last test uses the program's own main
 * window and closes it from a second thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "app/main_app.h"
#include "app/main_dlg.h"
#include "app/messages.h"
#include "settings/settings.h"
#include "platform/kernel/kernel.h"
#include "platform/user/message_box.h"
#include "platform/user/user.h"
#include "platform/virtual/virtual_message_box.h"
#include "tests/app_settings/stored_values.h"

namespace {

std::string ProgramPath() {
  char path[260];
  ProgramFilePath(path);
  return path;
}

// The 9x family is reported by default, because start-up refuses the NT family before it reaches
// the main window.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearStoredSettings();
    platform::virtual_desktop::ClearMessageBoxRecords();
    SetReportedPlatformFamily(PlatformFamily::Windows9x);
  }
  void TearDown() override {
    ClearStoredSettings();
    SetReportedPlatformFamily(PlatformFamily::Windows9x);
  }

  // A start-up whose main window only notes that it ran.
  CMainApp::MainWindowRun RecordingMainWindow() {
    // The callback keeps a pointer to the fixture, so it may be called only while the test runs.
    return [this](CSettings&) { ++mainWindowRuns_; };
  }

  int mainWindowRuns_ = 0;
};

// The top bit marks the 9x family and the lowest byte is the major version: 0xC0000A04 has the bit
// and major 4, so it gives 0, the kind that runs, while 0x80000A03 has major 3 and gives 3.
TEST(PlatformKind, OnlyTheNineXFamilyFromVersionFourRuns) {
  const struct {
    DWORD version;
    int kind;
  } cases[] = {
      {0xC0000A04u, 0}, {0x80000004u, 0}, {0x80000005u, 0}, {0x80000003u, 3}, {0x80000A03u, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(PlatformKind(c.version), c.kind) << std::hex << c.version;
  // The top bit is clear in these, so even 0x00000004, with major version 4, must be refused.
  for (DWORD ntVersion : {0x0A280105u, 0x00000004u, 0x00000A05u, 0x7FFFFFFFu}) {
    EXPECT_NE(PlatformKind(ntVersion), 0) << std::hex << ntVersion;
  }
}

TEST_F(StartupTest, RunsTheMainWindowWithSettingsLoadedAndMessagesRegistered) {
  CSettings settings;
  CMainApp app(settings, [&](CSettings& seen) {
    ++mainWindowRuns_;
    EXPECT_EQ(seen.interval, 1);  // loaded: a record never loaded holds 0
    EXPECT_TRUE(NamedMutexExists("T1ddTessaryrun"));
  });
  EXPECT_EQ(app.InitInstance(), FALSE);
  EXPECT_EQ(app.Outcome(), StartupOutcome::MainWindowClosed);
  EXPECT_EQ(mainWindowRuns_, 1);
  EXPECT_TRUE(platform::virtual_desktop::MessageBoxRecords().empty());

  const UINT numbers[] = {g_msgQuorrelMenu,  g_msgQuorrelResize,   g_msgQuorrelFocus, g_msgQuorrelMouse,
                          g_msgQuorrelWheel, g_msgQuorrelDesktroy, g_msgQuorrelTest};
  // A set drops duplicates, so a size of 7 proves that the seven numbers differ from one another.
  EXPECT_EQ(std::set<UINT>(std::begin(numbers), std::end(numbers)).size(), 7u);
  // Registering the same text again returns the same number, which shows under which name each
  // variable was registered.
  EXPECT_EQ(g_msgQuorrelMenu, RegisterWindowMessage("Quorrel_Menu"));
  EXPECT_EQ(g_msgQuorrelDesktroy, RegisterWindowMessage("Quorrel_Desktroy"));
  EXPECT_EQ(g_msgQuorrelTest, RegisterWindowMessage("Quorrel_TEST"));
}

// A copy started while another runs ends with one line and touches nothing; the running
// copy keeps its name.
TEST_F(StartupTest, SecondCopyEndsSilently) {
  // With this value a full start would load runAtStartup as true and refresh the RunServices
  // value, so the second copy would leave traces if it went on.
  ASSERT_TRUE(StoreText(HKEY_CURRENT_USER, kRunKey, "Vellora", ProgramPath()));
  CSettings firstSettings;
  StartupOutcome secondOutcome = StartupOutcome::NotStarted;
  int secondRuns = 0;
  CSettings secondSettings;
  CMainApp first(firstSettings, [&](CSettings&) {
    // The first copy has already written this value. It is removed here so that one found later
    // could come only from the second copy.
    DeleteStored(HKEY_LOCAL_MACHINE, kRunServicesKey, "Vellora");
    CMainApp second(secondSettings, [&](CSettings&) { ++secondRuns; });
    EXPECT_EQ(second.InitInstance(), FALSE);
    secondOutcome = second.Outcome();
  });
  first.InitInstance();

  EXPECT_EQ(secondOutcome, StartupOutcome::SecondInstance);
  EXPECT_EQ(secondRuns, 0);
  EXPECT_EQ(secondSettings.interval, 0);  // never loaded
  EXPECT_FALSE(secondSettings.runAtStartup);
  EXPECT_FALSE(ReadStored(HKEY_LOCAL_MACHINE, kRunServicesKey, "Vellora"));
  EXPECT_TRUE(platform::virtual_desktop::MessageBoxRecords().empty());
  EXPECT_TRUE(NamedMutexExists("T1ddTessaryrun"));  // the first copy still holds it
}

TEST_F(StartupTest, SingleInstanceNameIsHeldUntilTheApplicationEnds) {
  {
    // A bare mutex of that name plays the other running copy.
    HANDLE held = CreateMutex(nullptr, TRUE, "T1ddTessaryrun");
    CSettings settings;
    CMainApp app(settings, RecordingMainWindow());
    app.InitInstance();
    EXPECT_EQ(app.Outcome(), StartupOutcome::SecondInstance);
    EXPECT_EQ(mainWindowRuns_, 0);
    CloseHandle(held);
  }
  {
    CSettings settings;
    CMainApp app(settings, RecordingMainWindow());
    app.InitInstance();
    EXPECT_EQ(app.Outcome(), StartupOutcome::MainWindowClosed);
    // The name outlasts the return of InitInstance; it goes when the application object is
    // destroyed at the end of this block.
    EXPECT_TRUE(NamedMutexExists("T1ddTessaryrun"));
  }
  EXPECT_FALSE(NamedMutexExists("T1ddTessaryrun"));
}

TEST_F(StartupTest, NtFamilyIsRefusedWithTheWarning) {
  // Asks for start at log-on, so the missing RunServices value below is due to the refusal and not
  // to a flag that was off.
  ASSERT_TRUE(StoreText(HKEY_CURRENT_USER, kRunKey, "Vellora", ProgramPath()));
  SetReportedPlatformFamily(PlatformFamily::WindowsNT);
  CSettings settings;
  CMainApp app(settings, RecordingMainWindow());
  EXPECT_EQ(app.InitInstance(), FALSE);

  EXPECT_EQ(app.Outcome(), StartupOutcome::WrongPlatform);
  EXPECT_EQ(mainWindowRuns_, 0);
  const auto boxes = platform::virtual_desktop::MessageBoxRecords();
  // Stops the test here when there is no box, since the lines below index the first one.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, std::string("The software can only run at Window 9x. Please access ") +
                               VELLORA_MAKER_URL + " to get the right version. ");
  EXPECT_EQ(boxes[0].caption, "Vellora");
  EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONWARNING);
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_TRUE(settings.runAtStartup);  // read, but nothing is written
  EXPECT_FALSE(ReadStored(HKEY_LOCAL_MACHINE, kRunServicesKey, "Vellora"));
}

TEST_F(StartupTest, StartAtLogOnRefreshesTheRunServicesValue) {
  {
    CSettings settings;
    CMainApp app(settings, RecordingMainWindow());
    app.InitInstance();
    // Without a Run value start at log-on is off, and start-up leaves RunServices alone.
    EXPECT_FALSE(ReadStored(HKEY_LOCAL_MACHINE, kRunServicesKey, "Vellora"));
  }
  ASSERT_TRUE(StoreText(HKEY_CURRENT_USER, kRunKey, "Vellora", ProgramPath()));
  ASSERT_TRUE(StoreText(HKEY_LOCAL_MACHINE, kRunServicesKey, "Vellora", "/old/place/vellora"));
  CSettings settings;
  // The first application ended with its block and gave up the single-instance name; otherwise
  // this start would count as a second copy.
  CMainApp app(settings, RecordingMainWindow());
  app.InitInstance();
  const auto stored = ReadStored(HKEY_LOCAL_MACHINE, kRunServicesKey, "Vellora");
  ASSERT_TRUE(stored);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored->data.data())),
            ProgramPathFromCommandLine(GetCommandLine()));
}

// The program's own start-up: the hidden main window's modal run returns (here when Quit is
// chosen once the window exists) and the routine ends.
TEST_F(StartupTest, ProgramStartUpEndsWhenItsMainWindowCloses) {
  const double previousScale = GetTimeScale();
  SetTimeScale(0.01);
  // InitInstance does not return before the main window closes, so the Quit command has to come
  // from another thread.
  std::thread user([] {
    // Gives up after 20000 tries of at least one millisecond each, about 20 seconds, so the loop
    // cannot run forever.
    for (int tries = 0; tries < 20000 && !TheMainWindow(); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    PostMessage(TheMainWindow(), WM_COMMAND, kCommandQuit, 0);
  });
  CMainApp app;
  EXPECT_EQ(app.InitInstance(), FALSE);
  EXPECT_EQ(app.Outcome(), StartupOutcome::MainWindowClosed);
  // A std::thread that is still joinable when destroyed ends the whole process.
  user.join();
  SetTimeScale(previousScale);
}

}  // namespace
