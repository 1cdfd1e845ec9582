// GIF through giflib: the first frame on the logical screen, read record by record so that the
// frames after it are never read. Screen pixels the frame does not cover, and the frame's
// transparent colour, are fully transparent. A frame is clipped to the screen before its rows
// are decoded: rows below the screen are never decompressed.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <gif_lib.h>

#include "platform/imaging/decode_budget.h"
#include "platform/imaging/decoded_image.h"
#include "platform/imaging/row_sink.h"

namespace platform::imaging {
namespace {

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t offset;
};

int ReadInput(GifFileType* gif, GifByteType* out, int count) {
  auto* input = static_cast<Input*>(gif->UserData);
  if (count <= 0) return 0;
  const std::size_t n = std::min(static_cast<std::size_t>(count), input->size - input->offset);
  std::memcpy(out, input->data + input->offset, n);
  input->offset += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

// Skips an extension's blocks; remembers the transparent colour of a graphic control block.
bool ReadExtension(GifFileType* gif, int& transparentIndex) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
  if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
    GraphicsControlBlock control;
    if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparentIndex = control.TransparentColor;
  }
  while (block) {
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

// The order in which an interlaced frame's rows arrive, up to the last row inside the first
// `visibleRows`; the rows after it need not be decoded.
std::vector<int> RowOrder(int height, bool interlaced, int visibleRows) {
  std::vector<int> order;
  visibleRows = std::min(visibleRows, height);
  if (visibleRows <= 0) return order;
  if (!interlaced) {
    order.reserve(static_cast<std::size_t>(visibleRows));
    for (int y = 0; y < visibleRows; ++y) order.push_back(y);
    return order;
  }
  order.reserve(static_cast<std::size_t>(height));
  static constexpr int kStart[] = {0, 4, 2, 1};
  static constexpr int kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
  }
  std::size_t needed = order.size();
  while (needed > 0 && order[needed - 1] >= visibleRows) --needed;
  order.resize(needed);
  return order;
}

bool AllocateScreen(DecodedImage& image, std::string& error) {
  DecodeBudget& budget = CurrentDecodeBudget();
  if (!budget.Reserve(static_cast<std::uint64_t>(image.width) * image.height * 4)) {
    error = budget.Reason();
    return false;
  }
  try {
    image.bgra.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
  return true;
}

bool ReadFrame(GifFileType* gif, int transparentIndex, DecodedImage& image, std::string& error) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) {
    error = "bad GIF frame";
    return false;
  }
  const GifImageDesc& frame = gif->Image;
  const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!colours || !colours->Colors || frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0) {
    error = "bad GIF frame";
    return false;
  }
  // The screen rows the frame reaches; a frame wholly off the screen decodes nothing.
  const int visibleRows = frame.Left < image.width ? std::max(0, image.height - frame.Top) : 0;
  DecodeBudget& budget = CurrentDecodeBudget();
  std::vector<GifPixelType> line(frame.Width);
  if (image.bgra.empty() && visibleRows == 0 && !AllocateScreen(image, error)) return false;
  for (int row : RowOrder(frame.Height, frame.Interlace, visibleRows)) {
    if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) {
      error = "bad GIF data";
      return false;
    }
    if (budget.OutOfTime()) {
      error = budget.Reason();
      return false;
    }
    // The screen is allocated once a first line has decoded: a bare header costs nothing.
    if (image.bgra.empty() && !AllocateScreen(image, error)) return false;
    const int y = frame.Top + row;
    const int visible = std::min(frame.Width, image.width - std::min(frame.Left, image.width));
    if (y >= image.height || visible <= 0) continue;
    std::uint8_t* out = &image.bgra[(static_cast<std::size_t>(y) * image.width + frame.Left) * 4];
    for (int x = 0; x < visible; ++x, out += 4) {
      const int index = line[x];
      if (index == transparentIndex) continue;
      if (index < colours->ColorCount) {
        const GifColorType& c = colours->Colors[index];
        out[0] = c.Blue;
        out[1] = c.Green;
        out[2] = c.Red;
      }
      out[3] = 255;
    }
  }
  return true;
}

}  // namespace

bool DecodeGif(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error) {
  DecodeBudgetScope budgetScope;
  if (!data || size < 13) {
    error = "not a GIF stream";
    return false;
  }
  Input input{data, size, 0};
  int openError = 0;
  GifFile gif(DGifOpen(&input, ReadInput, &openError));
  if (!gif) {
    error = "bad GIF header";
    return false;
  }
  if (!AcceptableSize(gif->SWidth, gif->SHeight)) {
    error = "picture too large";
    return false;
  }
  DecodedImage image;
  image.width = gif->SWidth;
  image.height = gif->SHeight;
  int transparentIndex = NO_TRANSPARENT_COLOR;
  GifRecordType record;
  do {
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) {
      error = "bad GIF data";
      return false;
    }
    if (record == EXTENSION_RECORD_TYPE && !ReadExtension(gif.get(), transparentIndex)) {
      error = "bad GIF extension";
      return false;
    }
    if (record == IMAGE_DESC_RECORD_TYPE) {
      if (!ReadFrame(gif.get(), transparentIndex, image, error)) return false;
      image.hasAlpha = AnyTranslucentPixel(image.bgra.data(), image.bgra.size());
      out = std::move(image);
      return true;
    }
  } while (record != TERMINATE_RECORD_TYPE);
  error = "GIF without a frame";
  return false;
}

}  // namespace platform::imaging
