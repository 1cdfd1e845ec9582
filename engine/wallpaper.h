// The wallpaper object: owns the picture list and the picture surface of the current
// picture, loads and sizes each picture, chooses its show mode and hands it to the
// presentation routine of that mode. It also carries everything the presentation routines,
// the transition effects and the panning code share: the screen size, the display device's
// surfaces, the placement of the picture, its visible part, the scroll position and the
// transition state through which a running show is cut short.
#pragma once

#include <atomic>
#include <memory>

#include "engine/auto_move.h"
#include "engine/picture_list.h"
#include "engine/show_presenters.h"
#include "platform/kernel/kernel.h"
#include "platform/wintypes.h"

class CDisplayDevice;
class CDirectDraw;
class CSurface;
class CPictureSurface;
class COverlaySurface;
class CSettings;
class CxImage;
class IDirectDraw7;

// Transition state of a show.
enum TransitionState : LONG {
  kTransitionIdle = 0,
  kTransitionRunning = 1,
  kTransitionStopRequested = 3,
};

class CWallpaper : public CPictureList {
 public:
  // The main window passes an effect block size of 6 and an effect speed of 128. The two
  // RECTs live in the main window's record and outlive this object.
  CWallpaper(RECT* placement, RECT* visiblePart, HWND mainWindow, int effectBlockSize, int effectSpeed,
             CDisplayDevice* displayDevice, CSettings& settings, CRITICAL_SECTION* wallpaperLock);
  ~CWallpaper() override;
  CWallpaper(const CWallpaper&) = delete;
  CWallpaper& operator=(const CWallpaper&) = delete;

  // ---- Showing a picture -------------------------------------------------------------
  // Decodes the picture at the current index (or a built-in picture while the list is
  // empty), sizes it and puts it into a new picture surface.
  bool LoadCurrentPicture();
  // Loads the current picture, chooses its show mode and runs that mode's presentation.
  bool PresentCurrent(int represent);
  // Asks a running show to stop at its next check (only when one runs).
  void RequestAbort();
  // Draws the current picture again without a transition after the surfaces were rebuilt,
  // keeping it inside the new screen. Always answers false.
  bool Redraw();
  // Takes the rebuilt surfaces, screen size and x step of the display device.
  void RebuildAfterRestore(CDisplayDevice* device);
  // The auto move has ended: the picture surface goes.
  void EndMove();
  // The display lock of the show (owned by its engine record, taken by the recovery thread
  // while it rebuilds the surfaces): held while a picture surface is made in video memory.
  // The show registers it when it makes the wallpaper; none, and nothing is taken.
  void SetDisplayLock(CRITICAL_SECTION* lock);
  CRITICAL_SECTION* DisplayLock() const;

  // ---- Moving a picture larger than the screen (pan worker, auto-move worker) --------
  // Moves the visible window by (dx, dy) inside the picture (clamped; on overlays with a
  // format index above 5 horizontal positions are multiples of 4), draws it and flips. True
  // when it moved or had nothing to move (then after a pause of 20 ms); false without a
  // picture surface or when a blit or flip failed (the old position stays). The surfaces are
  // used under the display lock, the pause is taken outside it.
  bool PanBy(LONG dx, LONG dy);
  // One step of the automatic movement: `source` of the picture into the back buffer at
  // (x, y), then a flip, under the display lock. False without a picture surface or when
  // either fails.
  bool DrawMoveFrame(const RECT& source, LONG x, LONG y);
  // What a movement run starting now needs to know (read under the display lock).
  engine::MoveArea MoveAreaNow() const;

  // ---- Frame contract shared by the presentation routines and the effects ------------
  // Overlay's pixel-format index (0 to 11) and back-buffer count (0, 1 or 2).
  DWORD FormatIndex() const;
  DWORD BackBufferCount() const;
  // The desktop colour (0x00RRGGBB) saved by the display device.
  DWORD DesktopColour() const;
  // True once a stop was requested (transition state 3).
  bool AbortRequested() const;
  // BltFast with DDBLTFAST_WAIT of `source` (left, top, right, bottom) to (x, y) of `target`.
  static bool Copy(CSurface* target, LONG x, LONG y, CSurface* source, const RECT& sourceRect);
  // Fills a surface of the flip chain with a colour (0x00RRGGBB) in the overlay's format,
  // waiting for a pending flip first: a plain fill right after a flip finds the chain still
  // flipping and fails.
  bool FillChainSurface(CSurface* target, DWORD colour);
  // Flip of the overlay (no target) with DDFLIP_WAIT, or with the flags given.
  bool Flip(DWORD flags);
  bool Flip();
  // Every buffer of the flip chain shows the old picture: (back-buffer count + 1) times,
  // copy the whole overlay into the back buffer and flip. Nothing to do without a back
  // buffer. False at the first failed copy or flip.
  bool PrimeChain();
  // The whole overlay into the back buffer, so that both buffers hold the frame just shown.
  bool CopyOverlayToBackBuffer();
  // The whole screen buffer into the back buffer, then flip: the new picture is complete.
  bool FinalCopy();
  // A screen-size surface for the old picture, in the overlay's pixel format and in video
  // memory; empty when it cannot be created.
  std::unique_ptr<CPictureSurface> CreateOldPictureCopy();
  // The IDirectDraw7 interface of the display device's DirectDraw object (null without one).
  IDirectDraw7* DirectDrawInterface() const;
  // Releases the picture surface, if any (taken out under the wallpaper lock).
  void ReleasePictureSurface();
  // Rect of the whole screen, (0, 0, screen width, screen height).
  RECT ScreenRect() const;

  // ---- Transition effects (each runs on the worker, true when it ran to its end or
  //      stopped on request, false when a surface operation failed) ---------------------
  bool SlidingFromLeft();
  bool SlidingFromRight();
  bool SlidingFromTop();
  bool SlidingFromBottom();
  bool FadeIn();
  bool ClockPointer();
  bool CycleZoomIn();
  bool CycleZoomOut();
  bool CrossIn();
  bool CrossStripes();
  bool CrossCorners();
  bool ZoomIn();
  bool CloseScreen();
  bool OpenScreen();
  bool VerticalLine();
  bool HorizontalLine();
  bool DiagonalBottomRight();
  bool DiagonalTopRight();
  bool DiagonalBottomLeft();
  bool DiagonalTopLeft();
  bool PullLeft();
  bool PullRight();
  bool PullUp();
  bool PullDown();
  bool Squares();
  bool Helix();
  bool MoveLeft();
  bool MoveRight();
  bool MoveUp();
  bool MoveDown();
  bool VerticalShutter();
  bool HorizontalShutter();
  bool VerticalIntercross();
  bool HorizontalIntercross();
  bool LeftFog();
  bool RightFog();

  // ---- Fields ----------------------------------------------------------------------
  // Threads: the main thread makes and destroys the object; the change worker shows pictures
  // (PresentCurrent, Redraw); the pan and auto-move workers move an oversized picture; the
  // lost-surface worker rebuilds the device's surfaces (RebuildAfterRestore). The main
  // window's ShowState lets one of the change, pan and auto-move workers run at a time and
  // hands over with its events (a SetEvent and the wait it ends order memory). Each field says
  // what guards it:
  //   fixed      set at construction, read by any thread
  //   atomic     read and written by any thread
  //   wallpaper  written under `wallpaperLock`, read by the worker that holds the show
  //   display    written under the display lock (DisplayLock()) by the lost-surface worker
  //              while no show runs, and at construction; read by the worker that holds the show
  //   show       written and read only by the worker that holds the show (ShowState)
  DWORD xStep = 1;          // display: 1 on an RGB overlay, 2 on a YUV overlay
  DWORD effectHeight = 0;   // display: the screen size as the effects animate it
  DWORD effectWidth = 0;    // display
  int builtinToggle = 0;    // show: which built-in picture comes next
  bool shrunk = false;      // show: "Fit Image" reduced the current picture
  HWND mainWindow = nullptr;                    // fixed
  CDisplayDevice* displayDevice = nullptr;      // display (not owned: the main window's)
  CRITICAL_SECTION* wallpaperLock = nullptr;    // fixed: the wallpaper lock (not owned)
  RECT* visiblePart = nullptr;  // fixed pointer; the RECT is show: picture coordinates of the part on screen
  RECT* placement = nullptr;    // fixed pointer; the RECT is show: screen coordinates of the picture
  // atomic: picture coordinates of the screen's left and top edge for a picture larger than
  // the screen; moved by the presentation routines and by the pan and auto-move workers.
  std::atomic<LONG> scrollX{0};
  std::atomic<LONG> scrollY{0};
  DWORD screenWidth = 0;    // display
  DWORD screenHeight = 0;   // display
  DWORD pictureWidth = 0;   // show: the current picture's size
  DWORD pictureHeight = 0;  // show
  CDirectDraw* directDraw = nullptr;      // display (the device's)
  // wallpaper: the current picture's surface, made by the loader and released after the show
  // or the auto move; swapped in and out under the wallpaper lock, used by the show's worker.
  std::unique_ptr<CPictureSurface> pictureSurface;
  COverlaySurface* overlay = nullptr;         // display (the device's)
  CPictureSurface* screenBuffer = nullptr;    // display (the device's)
  CPictureSurface* backBuffer = nullptr;      // display (the device's)
  int effectBlockSize = 6;  // fixed
  int effectSpeed = 128;    // fixed
  CSettings& settings;      // fixed reference; its fields are SharedSettings (atomic)
  int showMode = 0;         // show: the current picture's show mode (1 to 5)
  ShowPresenters presenters;  // fixed: the routines of the show modes, taken at construction
  // atomic, changed under the wallpaper lock: 0 idle, 1 running, 3 stop requested (read by
  // every effect once per frame; RequestAbort sets 3 without the lock, only over a 1).
  std::atomic<LONG> transitionState{kTransitionIdle};

 private:
  void TakeDeviceSurfaces(CDisplayDevice* device);
  enum class PanOutcome { Moved, Unchanged, Failed };
  PanOutcome PanStep(LONG dx, LONG dy);
  LONG PannedX(LONG from, LONG dx) const;
  LONG PannedY(LONG from, LONG dy) const;
  void SetTransitionState(LONG state);
  void StartShowUnlessStopRequested();
  int NextBuiltinPicture();
  bool DecodeCurrentPicture(CxImage& image, bool& fromList);
  bool MakePictureSurface(DWORD width, DWORD height);
  bool RunPresenter(int represent);
  void KeepPlacementInside(LONG screenW, LONG screenH);
  bool RedrawAtPlacement(LONG screenW, LONG screenH);

  // Set once by the show that makes this wallpaper, read by its workers.
  std::atomic<CRITICAL_SECTION*> displayLock_{nullptr};
};
