// The question shown when another wallpaper has been set while the show runs: should the
// program stop? Its check box makes the answer permanent ("Asked", "Disable Me").
#pragma once

#include "platform/user/dialog.h"
#include "platform/user/message_map.h"

class CSettings;

inline constexpr UINT kDisableQuestionTemplate = 147;
inline constexpr int kDisableQuestionYes = 1025;
inline constexpr int kDisableQuestionNo = 1047;
inline constexpr int kDisableQuestionDontAsk = 1019;
inline constexpr const char* kDisableQuestionText =
    "Another wallpaper has been set. Would you want to disable Vellora?";
inline constexpr const char* kDisableQuestionYesText = "&Yes";
inline constexpr const char* kDisableQuestionNoText = "&No";
inline constexpr const char* kDisableQuestionDontAskText = "&In the future, do not ask me the question";

// The check state of a check box (BM_GETCHECK), and its ticked answer.
inline constexpr UINT kButtonGetCheck = 0x00F0;
inline constexpr LRESULT kButtonChecked = 1;

class CDisableQuestionDlg : public platform::user::Dialog {
 public:
  // Without an owner: the wallpaper watcher shows it on its own thread.
  explicit CDisableQuestionDlg(CSettings& settings);

  // Yes answers IDOK, No and Escape or the close box IDCANCEL.
  int dontAskAgain = 0;  // the check box's value, read when a button is pressed

 protected:
  BOOL OnInitDialog() override;

 private:
  void OnYes();
  void OnNo();
  // Reads the check box; when ticked, "Asked" = 1 and "Disable Me" = `disable` are stored.
  void StoreAnswer(DWORD disable);
  void CentreOnScreen();

  CSettings& settings_;
  static const platform::user::MessageMap<CDisableQuestionDlg> kMessageMap;
};
