/*
 * Opens DirectDraw through its first interface, trades that for version 7 and keeps the reference
 * until destruction.
 */
#include "display/direct_draw.h"

CDirectDraw::CDirectDraw(HWND window) : window_(window) {
  IDirectDraw* first = nullptr;
  if (FAILED(DirectDrawCreate(nullptr, &first, nullptr)) || !first) {
    failed_ = true;
    return;
  }
  if (FAILED(first->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(&directDraw_)))) {
    directDraw_ = nullptr;
    failed_ = true;
  }
  // The version 7 pointer has its own reference, so the first is released whether or not the query
  // succeeded.
  first->Release();
  if (directDraw_) directDraw_->SetCooperativeLevel(window, kCooperativeLevel);
}

CDirectDraw::~CDirectDraw() {
  if (directDraw_) directDraw_->Release();
}

IDirectDraw7* CDirectDraw::Interface() { return directDraw_; }
