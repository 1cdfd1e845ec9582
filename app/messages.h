// The registered window messages between the hook library, the program and other processes.
// Their numbers are known only once registered by name at start-up; the main window's
// message table reads them from these process-wide variables.
#pragma once

#include "platform/wintypes.h"

namespace quorrel_names {
inline constexpr const char* kMenu = "Quorrel_Menu";
inline constexpr const char* kResize = "Quorrel_Resize";
inline constexpr const char* kFocus = "Quorrel_Focus";
inline constexpr const char* kMouse = "Quorrel_Mouse";
inline constexpr const char* kWheel = "Quorrel_Wheel";
inline constexpr const char* kDesktroy = "Quorrel_Desktroy";
inline constexpr const char* kTest = "Quorrel_TEST";
}  // namespace quorrel_names

// 0 until RegisterQuorrelMessages has run.
extern UINT g_msgQuorrelMenu;
extern UINT g_msgQuorrelResize;
extern UINT g_msgQuorrelFocus;
extern UINT g_msgQuorrelMouse;
extern UINT g_msgQuorrelWheel;
extern UINT g_msgQuorrelDesktroy;
extern UINT g_msgQuorrelTest;

// Registers the seven messages by name and keeps their numbers.
void RegisterQuorrelMessages();
