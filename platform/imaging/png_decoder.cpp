// PNG through libpng. libpng reports errors through our error function, which leaves by longjmp
// to the step that called the library; the steps hold no C++ objects. Warnings are dropped.
// Rows are read straight into the picture, already as B, G, R, A.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <png.h>

#include "platform/imaging/decode_budget.h"
#include "platform/imaging/png_decoder.h"

namespace platform::imaging {
namespace {

// Decodes PNG data held in memory into 8-bit B, G, R, A rows. Both public readers go through Open,
// which checks the signature, creates the libpng structures, reads the header and confirms four
// bytes per pixel. After that, ReadPngInfo only walks the chunk chain, while DecodePngRows hands
// rows to a sink, one at a time or, for interlaced pictures, as a whole. The callbacks share one
// Context, reached through libpng's error pointer, and it carries the jump target, the message,
// the input position and the budget.
constexpr png_uint_32 kMaxSide = 1u << 20;
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;  // text, profiles and other ancillary chunks
constexpr png_uint_32 kMaxCachedChunks = 128;

// Invariant: offset never exceeds size, so size - offset cannot wrap.
struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t offset;
};

struct Context {
  // Valid only while the function that called setjmp is still running, so each step that calls
  // libpng after creation sets it anew.
  std::jmp_buf escape;
  char message[128];
  Input input;
  DecodeBudget* budget;
};

// libpng may format its message in a buffer of the frame that is about to be left: keep a copy.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* context = static_cast<Context*>(png_get_error_ptr(png));
  // Cuts the message to 127 characters plus the terminator; a null message becomes an empty one.
  std::snprintf(context->message, sizeof context->message, "%s", message ? message : "");
  std::longjmp(context->escape, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// After each row (of each pass): the decode's CPU time.
void OnRow(png_structp png, png_uint_32, int) {
  auto* context = static_cast<Context*>(png_get_error_ptr(png));
  // png_error does not return: it ends in OnError, which jumps back to the row step, and that step
  // returns false.
  if (context->budget->OutOfTime()) png_error(png, "over the decode time limit");
}

void ReadInput(png_structp png, png_bytep out, png_size_t length) {
  auto* context = static_cast<Context*>(png_get_error_ptr(png));
  Input& input = context->input;
  // Compares with what is left instead of adding to the offset, which could overflow. With size
  // 100 and offset 90, a request for 12 bytes fails because only 10 remain.
  if (length > input.size - input.offset) png_error(png, "PNG data ends early");
  std::memcpy(out, input.data + input.offset, length);
  input.offset += length;
}

class PngReader {
 public:
  PngReader(const std::uint8_t* data, std::size_t size, DecodeBudget& budget) {
    context_.message[0] = '\0';
    context_.input = Input{data, size, 0};
    context_.budget = &budget;
  }
  ~PngReader() {
    // png_ is null when Create failed at its first call; info_ is null when it failed at its
    // second.
    if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
  }
  // libpng holds the address of context_ inside this object, and the destructor frees png_. A copy
  // would point at the wrong Context and free the structures twice.
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  const char* Message() const { return context_.message; }

  bool Create() {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context_, OnError, OnWarning);
    if (!png_) return false;
    info_ = png_create_info_struct(png_);
    return info_ != nullptr;
  }

  // Reads the header chunks and sets the transformations that give 8-bit B, G, R, A.
  bool ReadHeader() {
    // setjmp returns 0 when set and 1 when OnError jumps back here, so any libpng error below
    // becomes a false return.
    if (setjmp(context_.escape)) return false;
    png_set_read_fn(png_, nullptr, ReadInput);
    // The limits have to be set before png_read_info, because that call already applies them to
    // the header and the chunks it reads.
    png_set_user_limits(png_, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png_, std::min<std::uint64_t>(kMaxChunkBytes, context_.budget->Remaining()));
    png_set_chunk_cache_max(png_, kMaxCachedChunks);
    png_set_read_status_fn(png_, OnRow);
    png_read_info(png_, info_);
    width_ = png_get_image_width(png_, info_);
    height_ = png_get_image_height(png_, info_);
    const int colourType = png_get_color_type(png_, info_);
    const int bitDepth = png_get_bit_depth(png_, info_);
    alpha_ = (colourType & PNG_COLOR_MASK_ALPHA) != 0;
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png_);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png_);
    // A tRNS chunk gives transparency to a colour type without an alpha channel. alpha_ must
    // follow, or the filler below would be requested as well.
    if (png_get_valid(png_, info_, PNG_INFO_tRNS)) {
      png_set_tRNS_to_alpha(png_);
      alpha_ = true;
    }
    if (bitDepth == 16) png_set_strip_16(png_);
    // Palette pictures carry the colour bit too, so only grey ones are widened to three channels
    // here.
    if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png_);
    png_set_bgr(png_);
    // Adds an opaque fourth byte: a row of 10 RGB pixels grows from 30 to 40 bytes.
    if (!alpha_) png_set_filler(png_, 0xFF, PNG_FILLER_AFTER);
    // Returns the number of passes, 7 for an interlaced picture and 1 otherwise. It has to be
    // called before png_read_update_info.
    interlaced_ = png_set_interlace_handling(png_) > 1;
    png_read_update_info(png_, info_);
    // Counts the transformed row only because png_read_update_info has run; Open relies on this
    // value.
    rowBytes_ = png_get_rowbytes(png_, info_);
    return true;
  }

  // rows must hold Height() pointers, each to RowBytes() writable bytes; png_read_image runs all
  // the passes itself.
  bool ReadRows(png_bytepp rows) {
    if (setjmp(context_.escape)) return false;
    png_read_image(png_, rows);
    return true;
  }

  // Reads the rows of a picture that is not interlaced straight into the sink.
  bool ReadRowsInto(RowSink& sink) {
    if (setjmp(context_.escape)) return false;
    // y changes after setjmp, so its value is indeterminate after a jump; the failure path returns
    // without reading it.
    for (png_uint_32 y = 0; y < height_; ++y) {
      png_read_row(png_, sink.NextRow(), nullptr);
      sink.RowDone();
    }
    return true;
  }

  png_uint_32 Width() const { return width_; }
  png_uint_32 Height() const { return height_; }
  std::size_t RowBytes() const { return rowBytes_; }
  bool MayHaveAlpha() const { return alpha_; }
  bool Interlaced() const { return interlaced_; }

 private:
  Context context_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  png_uint_32 width_ = 0;
  png_uint_32 height_ = 0;
  std::size_t rowBytes_ = 0;
  bool alpha_ = false;
  bool interlaced_ = false;
};

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t Be32(const std::uint8_t* p) {
  // The casts come before the shifts because a byte promotes to int, where a top byte of 0x80 or
  // more would reach the sign bit. Bytes 00 00 00 0D give 13.
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// The chunks chain from the signature to IEND, IHDR first, with image data among them.
bool ChunksComplete(const std::uint8_t* data, std::size_t size) {
  // Needs size to be at least 8, which Open has checked; otherwise size - offset would wrap.
  std::size_t offset = 8;
  bool first = true, imageData = false;
  // A chunk takes 12 bytes besides its data: length, type and checksum, four each. The checksums
  // are not compared here.
  while (size - offset >= 12) {
    const std::uint32_t length = Be32(data + offset);
    const std::uint8_t* type = data + offset + 4;
    if (length > 0x7FFFFFFFu || length > size - offset - 12) return false;
    if (first && std::memcmp(type, "IHDR", 4) != 0) return false;
    first = false;
    if (std::memcmp(type, "IDAT", 4) == 0) imageData = true;
    if (std::memcmp(type, "IEND", 4) == 0) return imageData;
    // An IHDR of 13 bytes at offset 8 puts the next chunk at 8 + 12 + 13 = 33.
    offset += 12 + static_cast<std::size_t>(length);
  }
  return false;
}

bool Open(PngReader& reader, const std::uint8_t* data, std::size_t size, std::string& error) {
  if (!data || size < 8 || std::memcmp(data, kSignature, 8) != 0) {
    error = "not a PNG stream";
    return false;
  }
  if (!reader.Create()) {
    error = "out of memory";
    return false;
  }
  if (!reader.ReadHeader()) {
    error = std::string("bad PNG header: ") + reader.Message();
    return false;
  }
  if (!AcceptableSize(reader.Width(), reader.Height())) {
    error = "picture too large";
    return false;
  }
  // The sink's rows and ReadInterlacedInto count on exactly width * 4 bytes per row.
  if (reader.RowBytes() != static_cast<std::size_t>(reader.Width()) * 4) {
    error = "unsupported PNG layout";
    return false;
  }
  return true;
}

std::string DataFailure(const PngReader& reader, const DecodeBudget& budget) {
  // The budget is asked first, because a decode stopped by OnRow also leaves a libpng message and
  // would otherwise be reported as bad data.
  return budget.Exceeded() ? budget.Reason() : std::string("bad PNG data: ") + reader.Message();
}

// An interlaced picture arrives in passes, so it is decoded whole: straight into the sink when
// the sink keeps the whole picture, else into a block of its own whose rows are then handed on.
bool ReadInterlacedInto(PngReader& reader, RowSink& sink, DecodeBudget& budget, std::string& error) {
  const std::size_t rowBytes = static_cast<std::size_t>(reader.Width()) * 4;
  PictureBytes own;
  std::uint8_t* whole = sink.WholePicture();
  // The block and the row list belong to this frame, not to ReadRows, so a jump out of libpng
  // never skips their destructors.
  std::vector<png_bytep> rows;
  try {
    if (!whole) {
      if (!budget.Reserve(static_cast<std::uint64_t>(rowBytes) * reader.Height())) {
        error = budget.Reason();
        return false;
      }
      own.resize(rowBytes * reader.Height());
      whole = own.data();
    }
    rows.resize(reader.Height());
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
  // Rows lie back to back: at width 10, row 2 starts 80 bytes in.
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = whole + y * rowBytes;
  if (!reader.ReadRows(rows.data())) {
    error = DataFailure(reader, budget);
    return false;
  }
  for (png_bytep row : rows) {
    std::uint8_t* target = sink.NextRow();
    // When the sink supplied the block, target and row can be the same memory and no copy is
    // needed; NextRow and RowDone are still called for each row.
    if (target != row) std::memcpy(target, row, rowBytes);
    sink.RowDone();
  }
  return true;
}

}  // namespace

bool ReadPngInfo(const std::uint8_t* data, std::size_t size, PngInfo& info, std::string& error) {
  DecodeBudgetScope budgetScope;
  PngReader reader(data, size, budgetScope.Budget());
  // Open comes first because ChunksComplete relies on its size check.
  if (!Open(reader, data, size, error)) return false;
  if (!ChunksComplete(data, size)) {
    error = "PNG data ends early";
    return false;
  }
  // Fits an int, since libpng has refused any side above 1 << 20.
  info.width = static_cast<int>(reader.Width());
  info.height = static_cast<int>(reader.Height());
  return true;
}

bool DecodePngRows(const std::uint8_t* data, std::size_t size, RowSink& sink, std::string& error) {
  DecodeBudgetScope budgetScope;
  DecodeBudget& budget = budgetScope.Budget();
  // Declared after the budget scope so that it is destroyed first; its Context points at the
  // budget.
  PngReader reader(data, size, budget);
  if (!Open(reader, data, size, error)) return false;
  // Begin needs the size and the alpha flag, so it can only follow Open.
  if (!sink.Begin(static_cast<int>(reader.Width()), static_cast<int>(reader.Height()), reader.MayHaveAlpha())) {
    error = budget.Exceeded() ? budget.Reason() : "out of memory";
    return false;
  }
  if (reader.Interlaced()) return ReadInterlacedInto(reader, sink, budget, error);
  if (!reader.ReadRowsInto(sink)) {
    error = DataFailure(reader, budget);
    return false;
  }
  return true;
}

bool DecodePng(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error) {
  ImageSink sink;
  if (!DecodePngRows(data, size, sink, error)) return false;
  if (!sink.Finish(out)) {
    error = "PNG rows missing";
    return false;
  }
  return true;
}

}  // namespace platform::imaging
