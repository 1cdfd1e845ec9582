/*
 * Steps a counter through three picture ids and, in a separate call, decodes the picture of a
 * given id into a surface.
 */
#include "options/demo_pictures.h"

#include <atomic>

#include "display/native_surface.h"
#include "platform/imaging/cximage.h"
#include "res/builtin_pictures.h"

namespace {

// Only the demo's worker thread advances it.
std::atomic<int> g_pictureCounter{0};

constexpr int kPictureOfCounter[3] = {155, 154, 156};

}  // namespace

int NextDemoPicture() {
  // The counter advances before the lookup, so the first call answers entry 1 and entry 0 comes
  // third.
  int counter = g_pictureCounter.load() + 1;
  if (counter == 3) counter = 0;
  g_pictureCounter.store(counter);
  return kPictureOfCounter[counter];
}

int DemoPictureCounter() { return g_pictureCounter.load(); }

bool DrawDemoPicture(int pictureId, CNativeSurface& buffer) {
  const auto bytes = res::FindBuiltinPicture(pictureId);
  CxImage picture;
  if (bytes.empty() || !picture.Decode(bytes.data(), bytes.size())) return false;
  return buffer.CopyPicture(picture);
}
