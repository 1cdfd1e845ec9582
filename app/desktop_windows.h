// The shell's desktop windows as the program finds them, and the Active Desktop tests.
#pragma once

#include "platform/user/user.h"

inline constexpr COLORREF kDesktopKeyColour = RGB(0, 36, 24);

// Desktop -> "Progman" titled "Program Manager" -> "SHELLDLL_DefView" -> "SysListView32";
// null as soon as one step finds nothing.
HWND FindDesktopIconView();
// The same path ending with the class "Internet Explorer_Server".
HWND FindDesktopHtmlView();
// The shell-settings form of the Active Desktop test: does the desktop show HTML?
bool DesktopShowsHtml();
// The object form: creates the Active Desktop object (after initialising the component library
// on this thread) and asks whether it is on. `created` tells whether the object existed. The
// component library is uninitialised again before it answers.
bool ActiveDesktopOn(bool* created);
// Starts a thread that looks for the HTML window every 200 ms (sleeping first) and makes it
// the hook library's second watched window once found. EndHtmlDesktopFinders ends those
// still looking (the desktop session does so when it ends).
void StartHtmlDesktopFinder();
void EndHtmlDesktopFinders();
// The desktop background colour becomes `colour`.
void SetDesktopColour(COLORREF colour);
