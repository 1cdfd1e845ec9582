// Loading the current picture: decode, size by "Fit" and "Position", and put it into a new
// picture surface in the overlay's pixel format.
#include <string>

#include "settings/more_formats.h"
#include "settings/settings.h"
#include "display/overlay_surface.h"
#include "display/picture_surface.h"
#include "display/put_picture.h"
#include "engine/picture_sizing.h"
#include "engine/wallpaper.h"
#include "engine/wallpaper_section_scope.h"
#include "platform/imaging/cximage.h"
#include "res/builtin_pictures.h"

namespace {

constexpr DWORD kVideoMemoryCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;
constexpr DWORD kSystemMemoryCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
constexpr DWORD kPictureDescription = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;

bool DecodeBuiltinPicture(int id, CxImage& image) {
  const auto bytes = res::FindBuiltinPicture(id);
  if (bytes.empty()) return false;
  return image.Decode(bytes.data(), bytes.size()) && image.IsValid();
}

}  // namespace

// With an empty list the two built-in pictures take turns; while the picture lock is on
// the toggle steps back first, so the same one comes again.
int CWallpaper::NextBuiltinPicture() {
  if (settings.locked) builtinToggle = builtinToggle - 1 < 0 ? 1 : builtinToggle - 1;
  if (builtinToggle == 0) {
    builtinToggle = 1;
    return res::kEmptyFolderPictureA;
  }
  builtinToggle = 0;
  return res::kEmptyFolderPictureB;
}

bool CWallpaper::DecodeCurrentPicture(CxImage& image, bool& fromList) {
  const std::optional<std::string> path = CurrentPicturePath();
  fromList = path.has_value();
  if (!fromList) return DecodeBuiltinPicture(NextBuiltinPicture(), image);
  // With today's formats on, photographs stand as their files say before they are sized.
  image.SetUpright(MoreFormatsOn());
  if (image.Load(path->c_str()) && image.IsValid()) {
    StorePictureIndex();
    return true;
  }
  AdvanceAfterFailedLoad();
  return false;
}

bool CWallpaper::MakePictureSurface(DWORD width, DWORD height) {
  ReleasePictureSurface();
  const int format = static_cast<int>(FormatIndex());
  const int w = static_cast<int>(width);
  const int h = static_cast<int>(height);
  std::unique_ptr<CPictureSurface> surface;
  {
    CriticalSectionScope lock(DisplayLock());
    surface = std::make_unique<CPictureSurface>(format, DirectDrawInterface(), w, h, kVideoMemoryCaps,
                                                kPictureDescription);
  }
  if (surface->Failed()) {
    surface = std::make_unique<CPictureSurface>(format, DirectDrawInterface(), w, h, kSystemMemoryCaps,
                                                kPictureDescription);
    if (surface->Failed()) return false;
  }
  CriticalSectionScope lock(wallpaperLock);
  pictureSurface = std::move(surface);
  return true;
}

bool CWallpaper::LoadCurrentPicture() {
  CxImage image;
  bool fromList = false;
  if (!DecodeCurrentPicture(image, fromList)) return false;

  const engine::SizingInput input{image.GetWidth(),
                                  image.GetHeight(),
                                  screenWidth,
                                  screenHeight,
                                  overlay ? static_cast<DWORD>(overlay->Width()) : screenWidth,
                                  overlay ? static_cast<DWORD>(overlay->Height()) : screenHeight,
                                  FormatIndex(),
                                  settings.fit,
                                  settings.position};
  const engine::SizedPicture sized = engine::SizePicture(input);
  shrunk = sized.shrunk;
  if (sized.resampleWidth != image.GetWidth() || sized.resampleHeight != image.GetHeight()) {
    image.Resample(static_cast<long>(sized.resampleWidth), static_cast<long>(sized.resampleHeight), 0);
  }
  pictureWidth = sized.width;
  pictureHeight = sized.height;

  if (!MakePictureSurface(sized.width, sized.height)) return false;
  // The fill shows only where the picture does not cover its surface (the YUV width rounding):
  // the desktop colour there, like the screen around the picture.
  const bool put = sized.covers ? PutPicture(*pictureSurface, image, DesktopColour(), sized.cover)
                                : PutPicture(*pictureSurface, image, DesktopColour());
  if (put) return true;
  ReleasePictureSurface();  // a failed load leaves no picture surface
  // A file whose header read well but whose pixels do not decode is skipped like any
  // unreadable file, so the next attempt does not stall on it.
  if (fromList && !image.IsValid()) AdvanceAfterFailedLoad();
  return false;
}
