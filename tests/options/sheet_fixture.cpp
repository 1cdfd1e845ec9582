/*
 * Runs test code inside the options sheet's modal loop. RunSheet stores a closure in
 * g_scriptAction and posts WM_APP to a helper window before it opens the sheet, so the message
 * waits until a loop dispatches it and ScriptProcedure then calls the closure. SetUp and TearDown
 * frame each test with fresh settings, cleared records and a main window, whose queue
 * PostedMenuCodes reads.
 */
#include "tests/options/sheet_fixture.h"

namespace options_test {
namespace {

std::function<void()> g_scriptAction;  // the test thread's only

LRESULT ScriptProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP && g_scriptAction) {
    auto action = std::move(g_scriptAction);
    // A moved-from std::function has an unspecified value, so it is emptied here; a WM_APP
    // dispatched while the action runs then goes to DefWindowProc.
    g_scriptAction = nullptr;
    action();
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

HWND MakeWindow(const char* className) {
  WNDCLASS windowClass{};
  windowClass.lpfnWndProc = ScriptProcedure;
  windowClass.lpszClassName = className;
  RegisterClass(&windowClass);
  return CreateWindowEx(0, className, "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

void SheetTest::SetUp() {
  res::RegisterProgramResources();
  platform::user::InstallTemplateDialogBuilder();
  platform::user::SetApplicationTitle("Vellora");
  platform::virtual_desktop::ClearMessageBoxRecords();
  platform::shell::ClearFolderRequests();
  platform::shell::ClearOpenedTargets();
  host.mainWindow = MakeWindow("OptionsTestMainWindow");
  std::strcpy(settings.folder, "/pictures/Holiday");
  settings.interval = 10;
  settings.intervalUnit = 1;
}

void SheetTest::TearDown() {
  DestroyWindow(host.mainWindow);
  platform::user::DiscardPendingMessages();
  CSettings::PublishFlag(settings_names::kAlwaysActiveMutex, settings.alwaysActiveMutex, false);
}

bool SheetTest::RunSheet(const std::function<void(CMainOptions& sheet)>& inside) {
  HWND script = MakeWindow("OptionsTestScript");
  g_scriptAction = [&] {
    CMainOptions* sheet = TheOpenOptionsSheet();
    // A failure returns from this lambda only: `inside` is skipped and no WM_CLOSE is posted.
    ASSERT_NE(sheet, nullptr);
    inside(*sheet);
    if (IsWindow(sheet->Handle())) PostMessage(sheet->Handle(), WM_CLOSE, 0, 0);
  };
  PostMessage(script, WM_APP, 0, 0);
  const bool ran = OpenOptionsSheet(settings, host);
  // The closure holds references to this call's locals and must not outlive it, even if it never
  // ran.
  g_scriptAction = nullptr;
  DestroyWindow(script);
  return ran;
}

// Reading removes the codes, so a second call answers only those posted since the first.
std::vector<WPARAM> SheetTest::PostedMenuCodes() {
  const UINT menu = RegisterWindowMessage("Quorrel_Menu");
  std::vector<WPARAM> codes;
  MSG message;
  while (PeekMessage(&message, host.mainWindow, menu, menu, PM_REMOVE)) codes.push_back(message.wParam);
  return codes;
}

std::string SheetTest::Text(HWND dialog, int id) {
  char text[512] = {};
  GetWindowText(GetDlgItem(dialog, id), text, sizeof text);
  return text;
}

std::vector<std::string> SheetTest::MessageTexts() {
  std::vector<std::string> texts;
  for (const auto& record : platform::virtual_desktop::MessageBoxRecords()) texts.push_back(record.text);
  return texts;
}

}  // namespace options_test
