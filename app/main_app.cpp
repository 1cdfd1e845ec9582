/*
 * Runs the start-up as a chain of gates: claim the instance name, load the settings, register the
 * messages, check the platform, then run the main window. Each refusal records its outcome and
 * returns before the later steps.
 */
#include "app/main_app.h"

#include <cstdio>

#include "app/main_dlg.h"
#include "app/messages.h"
#include "settings/settings.h"
#include "platform/kernel/kernel.h"
#include "platform/user/message_box.h"
#include "platform/user/user_constants.h"

namespace {

constexpr DWORD kNineXFamilyBit = 0x80000000u;
constexpr int kPlatformNineX = 0;
constexpr int kPlatformOldNineX = 3;
constexpr int kPlatformNT = 2;

}  // namespace

int PlatformKind(DWORD version) {
  // The low byte is the major version: 0x80000004 gives 0, 0x80000003 gives 3, and 0x00000005,
  // without the top bit, gives 2.
  if ((version & kNineXFamilyBit) == 0) return kPlatformNT;
  const DWORD majorVersion = version & 0xFF;
  return majorVersion >= 4 ? kPlatformNineX : kPlatformOldNineX;
}

std::string WrongPlatformText() {
  return std::string("The software can only run at Window 9x. Please access ") + VELLORA_MAKER_URL +
         " to get the right version. ";
}

CMainApp::CMainApp()
    : ownSettings_(std::make_unique<CSettings>()), settings_(*ownSettings_), runMainWindow_(RunMainWindow) {}

CMainApp::CMainApp(CSettings& settings, MainWindowRun runMainWindow)
    : settings_(settings), runMainWindow_(std::move(runMainWindow)) {}

CMainApp::~CMainApp() {
  if (instanceMutex_) CloseHandle(instanceMutex_);
}

BOOL CMainApp::InitInstance() {
  // The common controls of this platform need no initialisation.
  if (!ClaimSingleInstance()) {
    // The show of this session goes on; this copy ends as ever, with one line for whoever
    // started it.
    std::fputs("vellora: a show of this session is already running; this one ends\n", stderr);
    outcome_ = StartupOutcome::SecondInstance;
    return FALSE;
  }
  settings_.LoadSettings();  // before anything reads a setting
  RegisterQuorrelMessages();
  if (RefuseOtherPlatforms()) {
    outcome_ = StartupOutcome::WrongPlatform;
    return FALSE;
  }
  if (settings_.runAtStartup) settings_.RegisterRunService();
  // Blocks until the window has closed; until then the outcome still reads NotStarted.
  if (runMainWindow_) runMainWindow_(settings_);
  outcome_ = StartupOutcome::MainWindowClosed;
  return FALSE;
}

bool CMainApp::ClaimSingleInstance() {
  instanceMutex_ = CreateMutex(nullptr, TRUE, kSingleInstanceMutex);
  // GetLastError must directly follow CreateMutex, before another call can change it. An existing
  // name still yields a handle, which the destructor closes; a null handle is also treated as a
  // second instance.
  return instanceMutex_ != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
}

bool CMainApp::RefuseOtherPlatforms() const {
  if (PlatformKind(GetVersion()) == kPlatformNineX) return false;
  MessageBox(nullptr, WrongPlatformText().c_str(), kMessageCaption, MB_OK | MB_ICONWARNING);
  return true;
}
