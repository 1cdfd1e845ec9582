// The general options page: picture folder, interval and its unit, position, order, fit and
// the three switches. It shows the settings when the sheet opens, enables the sheet's Apply
// button on changes, and hands its values to Apply; it stores nothing itself.
#pragma once

#include <string>

#include "platform/user/dialog.h"

class CSettings;

class COptions : public platform::user::Dialog {
 public:
  static constexpr int kFolderLimit = 256;
  static constexpr int kIntervalMinimum = 0;
  static constexpr int kIntervalMaximum = 60;

  // The page's fields, as last read from or written to the controls.
  struct Choices {
    std::string folder;
    int autoMove = 0;
    int runAtStartup = 0;
    int order = 0;
    int fit = 0;
    int interval = 0;
    int position = 0;
    int intervalUnit = 0;
    int alwaysActive = 0;
    int moreFormats = 0;
  };

  explicit COptions(CSettings& settings);
  // The choices as the page shows them when it opens over `settings`.
  static Choices ChoicesOf(const CSettings& settings);
  const Choices& Read() const { return fields_; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(platform::user::DataExchange& exchange) override;

 private:
  void OnAutoMoveClicked();
  void OnRunAtStartupClicked();
  void OnAlwaysActiveClicked();
  void OnMoreFormatsClicked();
  void OnOrderClicked();
  void OnFitClicked();
  void OnSelectionChanged() { EnableApply(); }
  void OnTextChanged() { EnableApply(); }
  void OnDeltaPosition(NMHDR*, LRESULT* result) { *result = 0; }
  LRESULT OnVerticalScroll(WPARAM code, LPARAM control);
  void OnBrowse();
  static void EnableApply();
  void EnableApplyWhen(bool differs);

  CSettings& settings_;
  Choices fields_;

  static const platform::user::MessageMap<COptions> kMessageMap;
};
