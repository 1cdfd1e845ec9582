// Message boxes, the folder chooser and link opening on the real desktop.
// The platform's names first: the toolkit's headers define TRUE and FALSE as macros.
#include "platform/wintypes.h"
#include "platform/gui/presenters.h"

#include <wx/dirdlg.h>
#include <wx/msgdlg.h>

#include "platform/gui/dialog_views.h"
#include "platform/shell/folder_chooser.h"
#include "platform/shell/open_target.h"
#include "platform/user/message_box.h"

namespace platform::gui {
namespace {

// Turns the platform's requests for message boxes and folders into modal toolkit dialogs, and
// hands links to the desktop's opener. InstallPresenters registers the three handlers with the
// platform, and RemovePresenters clears them with null. A box request's style bits become toolkit
// flags, and the toolkit's answer is mapped back by position in the platform's button list.
long IconStyle(UINT style) {
  // The icon is a number within the mask, not separate bits: MB_ICONEXCLAMATION (0x30) contains
  // the bits of both MB_ICONHAND (0x10) and MB_ICONQUESTION (0x20), so the whole field is
  // compared.
  switch (style & MB_ICONMASK) {
    case MB_ICONHAND: return wxICON_ERROR;
    case MB_ICONQUESTION: return wxICON_QUESTION;
    case MB_ICONEXCLAMATION: return wxICON_WARNING;
    case MB_ICONASTERISK: return wxICON_INFORMATION;
    default: return 0;
  }
}

// A box of the platform's button sets, with the toolkit's OK, OK/Cancel, Yes/No and
// Yes/No/Cancel boxes relabelled for the other sets. Answers the platform's button id.
class GuiMessageBoxes : public platform::user::MessageBoxPresenter {
 public:
  int Present(const platform::user::MessageBoxRequest& request) override {
    // The order of this list matters: the labels set below and the answers at the end must follow
    // it.
    const std::vector<int> buttons = platform::user::MessageBoxButtons(request.style);
    long style = IconStyle(request.style) | wxCENTRE;
    if (request.style & (MB_TOPMOST | MB_SETFOREGROUND | MB_SYSTEMMODAL)) style |= wxSTAY_ON_TOP;
    switch (buttons.size()) {
      case 1: style |= wxOK; break;
      // Retry/Cancel takes the OK/Cancel branch too, since its first button is not IDYES.
      case 2: style |= buttons[0] == IDYES ? wxYES_NO : wxOK | wxCANCEL; break;
      default: style |= wxYES_NO | wxCANCEL; break;
    }
    wxMessageDialog box(FindView(request.owner), Text(request.text), Text(request.caption), style);
    if ((request.style & MB_TYPEMASK) == MB_RETRYCANCEL) box.SetOKCancelLabels("&Retry", "&Cancel");
    if ((request.style & MB_TYPEMASK) == MB_ABORTRETRYIGNORE) box.SetYesNoCancelLabels("&Abort", "&Retry", "&Ignore");
    if ((request.style & MB_TYPEMASK) == MB_CANCELTRYCONTINUE) {
      box.SetYesNoCancelLabels("&Cancel", "&Try Again", "C&ontinue");
    }
    const int chosen = box.ShowModal();
    // For Abort/Retry/Ignore the button labelled Retry is the toolkit's No, so wxID_NO answers
    // buttons[1].
    switch (chosen) {
      case wxID_OK: return buttons[0];
      case wxID_YES: return buttons[0];
      case wxID_NO: return buttons[1];
      // With one button, back() is that button, so closing an OK box still gives a valid id.
      case wxID_CANCEL: return buttons.size() == 3 ? buttons[2] : buttons.back();
      default: return platform::user::DefaultMessageBoxAnswer(request.style);
    }
  }
};

std::optional<std::string> ChooseFolder(const platform::shell::FolderRequest& request) {
  wxDirDialog chooser(FindView(request.owner), Text(request.title), wxEmptyString,
                      wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  // Any result but OK becomes nullopt, so callers never see a path the user did not confirm.
  if (chooser.ShowModal() != wxID_OK) return std::nullopt;
  return chooser.GetPath().utf8_string();
}

}  // namespace

void InstallPresenters() {
  platform::user::SetMessageBoxPresenter(std::make_shared<GuiMessageBoxes>());
  platform::shell::SetFolderChooserPresenter(ChooseFolder);
  platform::shell::SetTargetOpener(platform::shell::OpenWithDesktopProgram);
}

void RemovePresenters() {
  platform::user::SetMessageBoxPresenter(nullptr);
  platform::shell::SetFolderChooserPresenter(nullptr);
  platform::shell::SetTargetOpener(nullptr);
}

}  // namespace platform::gui
