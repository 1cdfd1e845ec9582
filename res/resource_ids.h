// The numbers of the program's resources and of the controls the code addresses.
#pragma once

namespace res {

constexpr unsigned kMainDialog = 102;
constexpr unsigned kTransitionPage = 129;
constexpr unsigned kDemoWindow = 133;
constexpr unsigned kGeneralPage = 134;
constexpr unsigned kOptionsSheet = 136;
constexpr unsigned kAboutPage = 138;
constexpr unsigned kDisableQuestion = 147;
constexpr unsigned kTrayMenu = 148;
constexpr unsigned kProgramIcon = 128;
constexpr unsigned kHandCursor = 152;

// Tray menu commands.
constexpr int kCommandOptions = 32771;
constexpr int kCommandHelp = 32772;
constexpr int kCommandQuit = 32774;

// Options sheet.
constexpr int kSheetOk = 1042;
constexpr int kSheetCancel = 1043;
constexpr int kSheetApply = 1028;
constexpr int kSheetTabs = 1029;

// General page.
constexpr int kFolderEdit = 1012;
constexpr int kBrowseButton = 1000;
constexpr int kIntervalEdit = 1013;
constexpr int kIntervalSpin = 1018;
constexpr int kIntervalUnitList = 1015;
constexpr int kPositionList = 1016;
constexpr int kOrderByName = 1020;
constexpr int kOrderRandom = 1021;
constexpr int kFitFullSize = 1022;
constexpr int kFitImage = 1023;
constexpr int kRunAtStartupBox = 1040;
constexpr int kAutoMoveBox = 1039;
constexpr int kAlwaysActiveBox = 1019;

// Transition page.
constexpr int kTransitionList = 1006;
constexpr int kSelectAll = 1002;
constexpr int kClearAll = 1046;
// Of our own, below the design's controls: how long every transition lasts.
constexpr int kTransitionTimeEdit = 1060;
constexpr int kTransitionTimeSpin = 1061;

// About page.
constexpr int kAboutIcon = 133;
constexpr int kWebLink = 1044;
constexpr int kMailLink = 1045;

// Disable question.
constexpr int kQuestionYes = 1025;
constexpr int kQuestionNo = 1047;
constexpr int kQuestionDontAsk = 1019;

// What the about page shows and its links open.
inline constexpr const char* kProductLine = "Vellora 1.0.3";
inline constexpr const char* kNoticeLine = "Copyright (C) 2026 Corvane. All rights reserved.";
inline constexpr const char* kMakerPageAddress = "https://vellora.example.org";
inline constexpr const char* kSupportMailAddress = "support@vellora.example.org";

}  // namespace res
