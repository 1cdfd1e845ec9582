// GDI: device contexts over 32-bit bitmaps, over the screen, and over locked surface memory.
#pragma once

#include "platform/gdi/pixel_memory.h"
#include "platform/wintypes.h"

constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// The screen's device context (GetDC(nullptr) / ReleaseDC(nullptr, dc)).
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

HDC CreateCompatibleDC(HDC dc);
// A 32-bit bitmap, initially black.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Answers the previously selected object (a 1 x 1 default bitmap for a new memory DC).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
BOOL DeleteObject(HGDIOBJ object);
BOOL DeleteDC(HDC dc);
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);

namespace platform::gdi {

// A device context drawing straight into caller-owned memory (a locked surface). The memory
// must outlive the context; DeleteDC releases the context only.
HDC CreateMemoryDC(const PixelMemory& memory);
// The memory a device context currently draws into (its selected bitmap or its surface
// memory); false for an unknown context.
bool GetDCMemory(HDC dc, PixelMemory& memory);

}  // namespace platform::gdi
