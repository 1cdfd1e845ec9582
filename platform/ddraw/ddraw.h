// DirectDraw 7 style objects: the DirectDraw object, surfaces and clippers, with their
// structures, flags and results at the documented values. Objects are C++ classes shaped like
// the COM interfaces (QueryInterface, AddRef, Release); an object ends with its last Release.
#pragma once

#include "platform/ddraw/unknown.h"
#include "platform/wintypes.h"

// ---- Identifiers ----------------------------------------------------------------------
constexpr IID IID_IDirectDraw7{0x15E65EC0, 0x3B9C, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
constexpr IID IID_IDirectDrawSurface7{0x06675A80, 0x3B9B, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};

// ---- Results ----------------------------------------------------------------------------
constexpr HRESULT MakeDirectDrawResult(DWORD code) { return static_cast<HRESULT>(0x88760000u | code); }

// The first four are the plain COM results under another name, so a test against E_FAIL or
// E_INVALIDARG matches them too.
constexpr HRESULT DD_OK = S_OK;
constexpr HRESULT DDERR_GENERIC = E_FAIL;
constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
// The value of E_NOTIMPL, outside the 0x8876 range of the codes below.
constexpr HRESULT DDERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
// The decimal code fills the low 16 bits: 100 is 0x64, which gives 0x88760064. The top bit is set,
// so FAILED is true for these results.
constexpr HRESULT DDERR_INVALIDCAPS = MakeDirectDrawResult(100);
constexpr HRESULT DDERR_INVALIDOBJECT = MakeDirectDrawResult(130);
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeDirectDrawResult(145);
constexpr HRESULT DDERR_INVALIDRECT = MakeDirectDrawResult(150);       // 0x88760096
constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = MakeDirectDrawResult(205);  // 0x887600CD
constexpr HRESULT DDERR_NOTFOUND = MakeDirectDrawResult(255);
constexpr HRESULT DDERR_SURFACEBUSY = MakeDirectDrawResult(430);
constexpr HRESULT DDERR_SURFACELOST = MakeDirectDrawResult(450);      // 0x887601C2
constexpr HRESULT DDERR_WASSTILLDRAWING = MakeDirectDrawResult(540);  // 0x8876021C
constexpr HRESULT DDERR_NOTAOVERLAYSURFACE = MakeDirectDrawResult(580);
constexpr HRESULT DDERR_NOTFLIPPABLE = MakeDirectDrawResult(582);
constexpr HRESULT DDERR_NOTLOCKED = MakeDirectDrawResult(584);
constexpr HRESULT DDERR_WRONGMODE = MakeDirectDrawResult(587);
constexpr HRESULT DDERR_DCALREADYCREATED = MakeDirectDrawResult(620);
constexpr HRESULT DDERR_CANTCREATEDC = MakeDirectDrawResult(681);

// ---- Cooperative levels -------------------------------------------------------------------
constexpr DWORD DDSCL_FULLSCREEN = 0x00000001;
// The emulation's SetCooperativeLevel requires this bit and refuses FULLSCREEN and EXCLUSIVE; the
// remaining bits are stored as given.
constexpr DWORD DDSCL_NORMAL = 0x00000008;
constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010;
constexpr DWORD DDSCL_MULTITHREADED = 0x00000400;
constexpr DWORD DDSCL_FPUSETUP = 0x00000800;

// ---- Surface description flags (DDSD_*) -------------------------------------------------------
constexpr DWORD DDSD_CAPS = 0x00000001;
// A DDSD bit says that the matching field of DDSURFACEDESC2 is filled in. CreateSurface refuses a
// surface other than the primary when the height or width bit is missing.
constexpr DWORD DDSD_HEIGHT = 0x00000002;
constexpr DWORD DDSD_WIDTH = 0x00000004;
constexpr DWORD DDSD_PITCH = 0x00000008;
// Counts the buffers behind the front one: 2 makes a chain of three.
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x00000020;
constexpr DWORD DDSD_LPSURFACE = 0x00000800;
// Without this bit CreateSurface uses the screen's format.
constexpr DWORD DDSD_PIXELFORMAT = 0x00001000;

// ---- Surface capabilities (DDSCAPS_*) -----------------------------------------------------------
constexpr DWORD DDSCAPS_BACKBUFFER = 0x00000004;
constexpr DWORD DDSCAPS_COMPLEX = 0x00000008;
// CreateSurface takes this with DDSCAPS_COMPLEX and a back buffer count above 0, and for overlays
// only.
constexpr DWORD DDSCAPS_FLIP = 0x00000010;
constexpr DWORD DDSCAPS_FRONTBUFFER = 0x00000020;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040;
// An overlay has to fit in video memory; there is no fallback to system memory.
constexpr DWORD DDSCAPS_OVERLAY = 0x00000080;
// Size and format come from the current screen, whatever the description says. Combining it with
// FLIP, OVERLAY, OFFSCREENPLAIN or SYSTEMMEMORY is refused.
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
// Excludes DDSCAPS_VIDEOMEMORY. With neither bit, an offscreen surface tries video memory and
// falls back to system memory.
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000;
constexpr DWORD DDSCAPS_VISIBLE = 0x00008000;
constexpr DWORD DDSCAPS_LOCALVIDMEM = 0x10000000;

// ---- Pixel format flags (DDPF_*) and FourCC codes ---------------------------------------------
constexpr DWORD DDPF_ALPHAPIXELS = 0x00000001;
constexpr DWORD DDPF_FOURCC = 0x00000004;
constexpr DWORD DDPF_PALETTEINDEXED8 = 0x00000020;
constexpr DWORD DDPF_RGB = 0x00000040;
// The first character goes into the lowest byte: 'U', 'Y', 'V', 'Y' (0x55, 0x59, 0x56, 0x59) gives
// 0x59565955. Casting to BYTE first keeps a negative char from spreading its sign over the other
// characters.
constexpr DWORD MAKEFOURCC(char a, char b, char c, char d) {
  return static_cast<DWORD>(static_cast<BYTE>(a)) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 8) |
         (static_cast<DWORD>(static_cast<BYTE>(c)) << 16) | (static_cast<DWORD>(static_cast<BYTE>(d)) << 24);
}
constexpr DWORD FOURCC_UYVY = MAKEFOURCC('U', 'Y', 'V', 'Y');
// The samples of UYVY with luma and chroma bytes exchanged: Y0 U Y1 V instead of U Y0 V Y1.
constexpr DWORD FOURCC_YUY2 = MAKEFOURCC('Y', 'U', 'Y', '2');

// ---- Driver capabilities (DDCAPS_*) ------------------------------------------------------------
constexpr DWORD DDCAPS_BLT = 0x00000040;
constexpr DWORD DDCAPS_BLTSTRETCH = 0x00000200;
constexpr DWORD DDCAPS_OVERLAY = 0x00000800;
constexpr DWORD DDCAPS_OVERLAYFOURCC = 0x00002000;
constexpr DWORD DDCAPS_OVERLAYSTRETCH = 0x00004000;
constexpr DWORD DDCAPS_COLORKEY = 0x00400000;
constexpr DWORD DDCAPS_BLTCOLORFILL = 0x04000000;
// Belongs in dwCaps2, where the bits have meanings of their own; it must not be mixed into dwCaps.
constexpr DWORD DDCAPS2_FLIPINTERVAL = 0x00200000;
// Belongs in dwCKeyCaps.
constexpr DWORD DDCKEYCAPS_DESTOVERLAY = 0x00000100;

// ---- Blt, BltFast, Flip, Lock, UpdateOverlay flags ---------------------------------------------
constexpr DWORD DDBLT_ASYNC = 0x00000200;
constexpr DWORD DDBLT_COLORFILL = 0x00000400;
constexpr DWORD DDBLT_DDFX = 0x00000800;
constexpr DWORD DDBLT_KEYDEST = 0x00002000;
constexpr DWORD DDBLT_KEYSRC = 0x00008000;
constexpr DWORD DDBLT_WAIT = 0x01000000;
constexpr DWORD DDBLT_DONOTWAIT = 0x08000000;

// Zero, so it cannot be tested with &; it holds when neither colour key bit below is set. BltFast
// numbers its flags differently from Blt: waiting is 0x10 here and 0x01000000 there, so flags
// cannot be passed from one call to the other.
constexpr DWORD DDBLTFAST_NOCOLORKEY = 0x00000000;
constexpr DWORD DDBLTFAST_SRCCOLORKEY = 0x00000001;
constexpr DWORD DDBLTFAST_DESTCOLORKEY = 0x00000002;
constexpr DWORD DDBLTFAST_WAIT = 0x00000010;
constexpr DWORD DDBLTFAST_DONOTWAIT = 0x00000020;

constexpr DWORD DDFLIP_WAIT = 0x00000001;
constexpr DWORD DDFLIP_NOVSYNC = 0x00000008;
constexpr DWORD DDFLIP_DONOTWAIT = 0x00000020;
// The interval is a number in the top byte, not a separate bit for each choice: INTERVAL3 contains
// the INTERVAL2 bit. Compare the whole byte instead of testing one bit.
constexpr DWORD DDFLIP_INTERVAL2 = 0x02000000;
constexpr DWORD DDFLIP_INTERVAL3 = 0x03000000;
constexpr DWORD DDFLIP_INTERVAL4 = 0x04000000;

// Zero, the default; it adds nothing to a set of flags.
constexpr DWORD DDLOCK_SURFACEMEMORYPTR = 0x00000000;
constexpr DWORD DDLOCK_WAIT = 0x00000001;
constexpr DWORD DDLOCK_READONLY = 0x00000010;
constexpr DWORD DDLOCK_WRITEONLY = 0x00000020;
constexpr DWORD DDLOCK_DONOTWAIT = 0x00004000;

constexpr DWORD DDOVER_HIDE = 0x00000200;
// In DirectDraw this takes the key stored with the destination surface, while the OVERRIDE form
// takes the one passed in DDOVERLAYFX.
constexpr DWORD DDOVER_KEYDEST = 0x00000400;
constexpr DWORD DDOVER_KEYDESTOVERRIDE = 0x00000800;
constexpr DWORD DDOVER_KEYSRC = 0x00001000;
constexpr DWORD DDOVER_KEYSRCOVERRIDE = 0x00002000;
constexpr DWORD DDOVER_SHOW = 0x00004000;
constexpr DWORD DDOVER_DDFX = 0x00080000;

// ---- Structures -------------------------------------------------------------------------------
struct DDCOLORKEY {
  // Both ends belong to the range, so a single colour has the same value in both fields. The
  // compositor shows the overlay nowhere when low is above high.
  DWORD dwColorSpaceLowValue;
  DWORD dwColorSpaceHighValue;
};

// For FourCC formats only dwSize, dwFlags and dwFourCC are meaningful.
struct DDPIXELFORMAT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwFourCC;
  DWORD dwRGBBitCount;
  // The masks place the channels within the pixel value; 5-6-5 has 0xF800, 0x07E0 and 0x001F.
  DWORD dwRBitMask;
  DWORD dwGBitMask;
  DWORD dwBBitMask;
  DWORD dwRGBAlphaBitMask;
};
// Eight DWORDs. The structure is embedded in DDSURFACEDESC2, where another size would move
// ddsCaps.
static_assert(sizeof(DDPIXELFORMAT) == 32);

struct DDSCAPS2 {
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCaps3;
  DWORD dwCaps4;
};

struct DDSURFACEDESC2 {
  // The caller sets this before the call; CreateSurface and GetDisplayMode refuse another size.
  // The pointer in lpSurface makes sizeof differ between 32-bit and 64-bit builds, so caller and
  // emulation need the same layout.
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  // Bytes from one row to the next, which can be more than the width times the bytes per pixel.
  LONG lPitch;
  DWORD dwBackBufferCount;
  DWORD dwRefreshRate;
  DWORD dwAlphaBitDepth;
  DWORD dwReserved;
  void* lpSurface;
  DDCOLORKEY ddckCKDestOverlay;
  DDCOLORKEY ddckCKDestBlt;
  DDCOLORKEY ddckCKSrcOverlay;
  DDCOLORKEY ddckCKSrcBlt;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS2 ddsCaps;
  DWORD dwTextureStage;
};

// The driver's capabilities; 380 bytes. Only the leading fields are reported.
struct DDCAPS {
  // Set by the caller before GetCaps, which refuses a block of another size and writes nothing.
  DWORD dwSize;
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCKeyCaps;
  DWORD dwFXCaps;
  DWORD dwFXAlphaCaps;
  DWORD dwPalCaps;
  DWORD dwSVCaps;
  DWORD dwAlphaDepths[6];
  DWORD dwZBufferBitDepths;
  DWORD dwVidMemTotal;
  DWORD dwVidMemFree;
  DWORD dwMaxVisibleOverlays;
  DWORD dwCurrVisibleOverlays;
  DWORD dwNumFourCCCodes;
  // Brings the block to its full size: the 20 DWORDs above take 80 bytes, and 80 + 300 = 380.
  BYTE reserved[300];
};
static_assert(sizeof(DDCAPS) == 380);

// The effects block of Blt; 100 bytes. The emulation reads dwSize and dwFillColor.
struct DDBLTFX {
  DWORD dwSize;
  DWORD dwDDFX;
  DWORD dwROP;
  DWORD dwDDROP;
  DWORD dwRotationAngle;
  // Keeps dwFillColor at byte 80: five DWORDs before it and these fifteen make 20 * 4.
  DWORD dwDepthAndAlphaFields[15];
  // A pixel value in the destination's own format, not a general RGB colour.
  DWORD dwFillColor;
  DDCOLORKEY ddckDestColorkey;
  DDCOLORKEY ddckSrcColorkey;
};
static_assert(sizeof(DDBLTFX) == 100);

// The effects block of UpdateOverlay; 56 bytes.
struct DDOVERLAYFX {
  DWORD dwSize;
  DWORD dwAlphaEdgeBlendBitDepth;
  DWORD dwAlphaEdgeBlend;
  DWORD dwReserved;
  DWORD dwAlphaDestConstBitDepth;
  DWORD dwAlphaDestConst;
  DWORD dwAlphaSrcConstBitDepth;
  DWORD dwAlphaSrcConst;
  DDCOLORKEY dckDestColorkey;
  DDCOLORKEY dckSrcColorkey;
  DWORD dwDDFX;
  DWORD dwFlags;
};
// Eight DWORDs, two colour keys of two DWORDs and two more DWORDs: 14 * 4 = 56.
static_assert(sizeof(DDOVERLAYFX) == 56);

// ---- Interfaces ---------------------------------------------------------------------------------
class IDirectDrawClipper : public IUnknown {
 public:
  // Binds the clipper to a window (flags must be 0). The window handle is kept as given.
  virtual HRESULT SetHWnd(DWORD flags, HWND window) = 0;
  virtual HRESULT GetHWnd(HWND* window) = 0;
};

class IDirectDrawSurface7 : public IUnknown {
 public:
  virtual HRESULT Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags, DDBLTFX* fx) = 0;
  // Takes a position instead of a destination rectangle, so unlike Blt it cannot express a
  // stretch.
  virtual HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags) = 0;
  virtual HRESULT Flip(IDirectDrawSurface7* target, DWORD flags) = 0;
  // By the COM rule the surface handed back carries a reference that the caller has to release.
  virtual HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** attached) = 0;
  virtual HRESULT GetCaps(DDSCAPS2* caps) = 0;
  // A device context obtained here is given back with ReleaseDC.
  virtual HRESULT GetDC(HDC* dc) = 0;
  virtual HRESULT ReleaseDC(HDC dc) = 0;
  virtual HRESULT GetPixelFormat(DDPIXELFORMAT* format) = 0;
  virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) = 0;
  virtual HRESULT IsLost() = 0;
  // Pairs with Unlock; the pointer in the description is meant for use between the two calls.
  virtual HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) = 0;
  virtual HRESULT Unlock(RECT* rect) = 0;
  virtual HRESULT Restore() = 0;
  virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
  virtual HRESULT UpdateOverlay(RECT* sourceRect, IDirectDrawSurface7* dest, RECT* destRect, DWORD flags,
                                DDOVERLAYFX* fx) = 0;
};

// What DirectDrawCreate answers; QueryInterface gives IDirectDraw7.
class IDirectDraw : public IUnknown {};

// Deriving from IDirectDraw lets one object serve both as the answer of DirectDrawCreate and as
// version 7.
class IDirectDraw7 : public IDirectDraw {
 public:
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) = 0;
  virtual HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) = 0;
  virtual HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) = 0;
  // The current display mode: size, refresh rate and pixel format.
  virtual HRESULT GetDisplayMode(DDSURFACEDESC2* desc) = 0;
};

// Opens the default display driver (driver must be null).
HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** directDraw, IUnknown* outer);
