// The control classes: one window procedure for all of them and the objects behind the windows.
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/user/controls/control.h"

namespace platform::user {
namespace {

// Maps each control window to the object that holds its state. One window procedure serves all the
// control classes: it creates the object on WM_CREATE, offers it each message, passes on what it
// declines to the default handling, and drops it on WM_NCDESTROY. The mutex guards the map only,
// not the objects, which belong to the window's own thread. The helpers below let controls notify
// their parent and read text, siblings and numbers.
struct ControlTable {
  std::mutex lock;  // guards `controls`
  std::map<HWND, std::unique_ptr<Control>> controls;
};

ControlTable& Table() {
  static ControlTable* table = new ControlTable();  // outlives every static destructor
  return *table;
}

bool SameName(const std::string& left, const char* right) { return strcasecmp(left.c_str(), right) == 0; }

// Picks the object by class name, ignoring case; null for any other class. The style is read once,
// at creation, so a button keeps the type it was created with.
std::unique_ptr<Control> MakeControl(HWND window) {
  char name[64] = {};
  GetClassName(window, name, sizeof name);
  const std::string className = name;
  const DWORD style = static_cast<DWORD>(GetWindowLong(window, GWL_STYLE));
  if (SameName(className, WC_BUTTON)) return MakeButton(style);
  if (SameName(className, WC_EDIT)) return MakeEdit();
  if (SameName(className, WC_STATIC)) return MakeStatic(window);
  if (SameName(className, WC_LISTBOX)) return MakeListBox();
  if (SameName(className, WC_COMBOBOX)) return MakeComboBox();
  if (SameName(className, UPDOWN_CLASS)) return MakeUpDown();
  if (SameName(className, WC_TABCONTROL)) return MakeTabControl();
  return nullptr;
}

LRESULT ControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    // The object is built before the lock is taken: building a static reads its window's text, and
    // a message that came back here meanwhile would lock the same mutex in FindControl.
    if (auto control = MakeControl(window)) {
      std::lock_guard guard(Table().lock);
      Table().controls[window] = std::move(control);
    }
  }
  LRESULT result = 0;
  // FindControl has released the lock by the time Handle runs, so a control may send messages that
  // re-enter this procedure.
  if (Control* control = FindControl(window); control && control->Handle(window, message, wParam, lParam, result)) {
    return result;
  }
  result = DefWindowProc(window, message, wParam, lParam);
  // Erased only after the default handling, so the object exists through the window's last
  // message.
  if (message == WM_NCDESTROY) {
    std::lock_guard guard(Table().lock);
    Table().controls.erase(window);
  }
  return result;
}

}  // namespace

void RegisterControlClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const char* name : {WC_BUTTON, WC_EDIT, WC_STATIC, WC_LISTBOX, WC_COMBOBOX, UPDOWN_CLASS, WC_TABCONTROL}) {
      WNDCLASS windowClass{};
      windowClass.lpfnWndProc = ControlProcedure;
      windowClass.lpszClassName = name;
      RegisterClass(&windowClass);
    }
  });
}

// The pointer is used after the lock is released; it stays valid only until the window's
// WM_NCDESTROY.
Control* FindControl(HWND window) {
  std::lock_guard guard(Table().lock);
  auto found = Table().controls.find(window);
  return found == Table().controls.end() ? nullptr : found->second.get();
}

bool ReadControlState(HWND control, ControlState& state) {
  Control* object = FindControl(control);
  if (!object) return false;
  char name[64] = {};
  GetClassName(control, name, sizeof name);
  // Starts from defaults, so that fields this kind of control does not fill hold nothing from an
  // earlier read.
  state = ControlState{};
  state.className = name;
  state.style = static_cast<DWORD>(GetWindowLong(control, GWL_STYLE));
  state.id = GetDlgCtrlID(control);
  state.text = WindowTextOf(control);
  state.visible = IsWindowVisible(control) != FALSE;
  state.enabled = IsWindowEnabled(control) != FALSE;
  GetWindowRect(control, &state.place);
  object->Describe(state);
  return true;
}

void NotifyParent(HWND control, UINT code) {
  // The id goes in the low word and the code in the high word: id 5 with CBN_SELCHANGE (1) gives
  // 0x00010005.
  SendMessage(GetParent(control), WM_COMMAND, MAKELONG(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

// The header may be the first member of a larger structure such as NMUPDOWN. It needs to live only
// until SendMessage returns, and the parent's answer is passed back.
LRESULT NotifyParent(HWND control, UINT code, NMHDR& header) {
  header.hwndFrom = control;
  header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  header.code = code;
  return SendMessage(GetParent(control), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

std::string WindowTextOf(HWND window) {
  int length = GetWindowTextLength(window);
  // One extra character leaves room for the terminator, which the resize below removes again.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  GetWindowText(window, text.data(), length + 1);
  text.resize(std::strlen(text.c_str()));
  return text;
}

std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = FindWindowEx(parent, nullptr, nullptr, nullptr); child;
       child = FindWindowEx(parent, child, nullptr, nullptr)) {
    children.push_back(child);
  }
  return children;
}

bool ParseInteger(const std::string& text, int& value) {
  std::size_t at = 0;
  auto blank = [&](char c) { return c == ' ' || c == '\t'; };
  while (at < text.size() && blank(text[at])) ++at;
  std::size_t start = at;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  std::size_t digits = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  // At least one digit and at most ten, leading zeros included, so strtoll cannot overflow before
  // the 32-bit check. For " -42 ", start is 1, digits is 2 and the result is -42. On failure
  // `value` is left untouched.
  if (at == digits || at - digits > 10) return false;
  long long parsed = std::strtoll(text.substr(start, at - start).c_str(), nullptr, 10);
  while (at < text.size() && blank(text[at])) ++at;
  if (at != text.size() || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<int>(parsed);
  return true;
}

}  // namespace platform::user
