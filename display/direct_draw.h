// The DirectDraw object of the show.
#pragma once

#include "platform/ddraw/ddraw.h"

class CDirectDraw {
 public:
  // Opens DirectDraw 7 for the default display driver and sets the cooperative level
  // DDSCL_NORMAL | DDSCL_MULTITHREADED | DDSCL_FPUSETUP for the window (or none).
  explicit CDirectDraw(HWND window);
  virtual ~CDirectDraw();
  // The IDirectDraw7 interface; null when DirectDraw 7 could not be opened.
  virtual IDirectDraw7* Interface();

  bool Failed() const { return failed_; }
  HWND Window() const { return window_; }

  CDirectDraw(const CDirectDraw&) = delete;
  CDirectDraw& operator=(const CDirectDraw&) = delete;

 private:
  IDirectDraw7* directDraw_ = nullptr;
  bool failed_ = false;
  HWND window_ = nullptr;
};

constexpr DWORD kCooperativeLevel = DDSCL_NORMAL | DDSCL_MULTITHREADED | DDSCL_FPUSETUP;  // 0x0C08
