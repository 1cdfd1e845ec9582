// JPEG through libjpeg(-turbo). Errors and the fatal warnings leave the library by longjmp to the
// step that called it; the steps hold no C++ objects, so nothing is skipped on the way out.
// Warnings are never printed.
#include "platform/imaging/jpeg_decoder.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/imaging/decode_budget.h"

namespace platform::imaging {
namespace {

// Progressive files with more scans than this are hostile (real ones have a dozen or so).
constexpr int kMaxScans = 256;
// Bytes of one 8 x 8 block of coefficients.
constexpr std::uint64_t kBlockBytes = DCTSIZE2 * sizeof(JCOEF);
// A file is read this much at a time: small enough to stay in the cache, large enough that
// the reads cost nothing next to the decoding.
constexpr std::size_t kFileChunkBytes = std::size_t{64} << 10;

// Where a stream's bytes come from: memory, or an open file.
struct JpegStream {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  const PictureFile* file = nullptr;
};

struct ErrorManager {
  jpeg_error_mgr base;  // first, so libjpeg's pointer is ours
  std::jmp_buf escape;
  char message[JMSG_LENGTH_MAX];
  DecodeBudget* budget;
};

[[noreturn]] void Escape(j_common_ptr cinfo) {
  auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, manager->message);
  std::longjmp(manager->escape, 1);
}

void OnError(j_common_ptr cinfo) { Escape(cinfo); }

// Data that ends before the picture does is a failure; every other warning is ignored.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) Escape(cinfo);
}

void OnOutput(j_common_ptr) {}

// Between rows and scans: too many scans, or the decode's CPU time is up.
void OnProgress(j_common_ptr cinfo) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decompress->input_scan_number > kMaxScans) {
    cinfo->err->msg_code = JERR_BAD_SCAN_SCRIPT;
    Escape(cinfo);
  }
  auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (manager->budget->OutOfTime()) {
    std::snprintf(manager->message, sizeof manager->message, "%s", manager->budget->Reason().c_str());
    std::longjmp(manager->escape, 1);
  }
}

// The whole-picture coefficient buffers that libjpeg keeps for a file of several scans
// (progressive ones among them); 0 for a single scan, which is decoded row by row.
std::uint64_t CoefficientBufferBytes(const jpeg_decompress_struct& cinfo) {
  if (!jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&cinfo))) return 0;
  std::uint64_t bytes = 0;
  for (int c = 0; c < cinfo.num_components; ++c) {
    const jpeg_component_info& component = cinfo.comp_info[c];
    const std::uint64_t rows = (component.height_in_blocks + component.v_samp_factor - 1) /
                               component.v_samp_factor * component.v_samp_factor;
    bytes += static_cast<std::uint64_t>(component.width_in_blocks + component.h_samp_factor) * rows * kBlockBytes;
  }
  return bytes;
}

// CMYK as Adobe writes it (inverted: 255 is no ink), or plain; converted in place to B, G, R, A.
void CmykToBgra(std::uint8_t* pixels, std::size_t count, bool inverted) {
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* p = pixels + 4 * i;
    unsigned c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    p[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
    p[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
    p[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
    p[3] = 255;
  }
}

// libjpeg's source for a file: a buffer refilled from the file as the decoder asks. A file that
// ends before the picture does raises the end-of-data warning (a failure, see OnMessage).
struct FileSource {
  jpeg_source_mgr base;  // first, so libjpeg's pointer is ours
  const PictureFile* file;
  std::uint64_t nextOffset;  // the file offset just after the buffer's bytes
  JOCTET buffer[kFileChunkBytes];
};

constexpr JOCTET kFakeEndOfImage[2] = {0xFF, JPEG_EOI};

void InitFileSource(j_decompress_ptr) {}

boolean FillFileBuffer(j_decompress_ptr cinfo) {
  auto* source = reinterpret_cast<FileSource*>(cinfo->src);
  const long long n = source->file->ReadAt(source->buffer, sizeof source->buffer, source->nextOffset);
  if (n <= 0) {
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->base.next_input_byte = kFakeEndOfImage;
    source->base.bytes_in_buffer = sizeof kFakeEndOfImage;
    return TRUE;
  }
  source->nextOffset += static_cast<std::uint64_t>(n);
  source->base.next_input_byte = source->buffer;
  source->base.bytes_in_buffer = static_cast<std::size_t>(n);
  return TRUE;
}

void SkipFileData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  auto* source = reinterpret_cast<FileSource*>(cinfo->src);
  const auto skip = static_cast<std::uint64_t>(count);
  if (skip <= source->base.bytes_in_buffer) {
    source->base.next_input_byte += skip;
    source->base.bytes_in_buffer -= skip;
    return;
  }
  // Past the buffer: the next fill reads from there (or finds the end of the file).
  source->nextOffset = std::min(source->nextOffset + (skip - source->base.bytes_in_buffer), source->file->Size());
  source->base.next_input_byte = source->buffer;
  source->base.bytes_in_buffer = 0;
}

void TermFileSource(j_decompress_ptr) {}

// One libjpeg decompressor with our error handling; destroyed with the object.
class Decompressor {
 public:
  explicit Decompressor(DecodeBudget& budget) {
    errors_.budget = &budget;
    cinfo_.err = jpeg_std_error(&errors_.base);
    errors_.base.error_exit = OnError;
    errors_.base.emit_message = OnMessage;
    errors_.base.output_message = OnOutput;
    errors_.message[0] = '\0';
    progress_.progress_monitor = OnProgress;
    progress_.pass_counter = progress_.pass_limit = 0;
    progress_.completed_passes = progress_.total_passes = 0;
  }
  ~Decompressor() {
    if (created_) jpeg_destroy_decompress(&cinfo_);
  }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  const char* Message() const { return errors_.message; }
  jpeg_decompress_struct& Info() { return cinfo_; }

  // Opens the stream and reads everything up to the first scan.
  bool ReadHeader(const JpegStream& stream) {
    if (stream.file) {
      // Allocated before libjpeg holds anything, so that no longjmp passes over it.
      if (!errors_.budget->Reserve(sizeof(FileSource))) return false;
      fileSource_ = std::make_unique_for_overwrite<FileSource>();
    }
    if (setjmp(errors_.escape)) return false;
    jpeg_create_decompress(&cinfo_);
    created_ = true;
    cinfo_.mem->max_memory_to_use = LibraryMemory();
    cinfo_.progress = &progress_;
    if (stream.file) {
      FileSource& source = *fileSource_;
      source.file = stream.file;
      source.nextOffset = 0;
      source.base.init_source = InitFileSource;
      source.base.fill_input_buffer = FillFileBuffer;
      source.base.skip_input_data = SkipFileData;
      source.base.resync_to_restart = jpeg_resync_to_restart;
      source.base.term_source = TermFileSource;
      source.base.next_input_byte = source.buffer;
      source.base.bytes_in_buffer = 0;
      cinfo_.src = &source.base;
    } else {
      jpeg_mem_src(&cinfo_, stream.data, static_cast<unsigned long>(stream.size));
    }
    jpeg_read_header(&cinfo_, TRUE);
    return true;
  }

  // Where the compressed data starts, as an offset into the stream (after ReadHeader).
  std::uint64_t StreamPosition(const JpegStream& stream) const {
    if (fileSource_) return fileSource_->nextOffset - cinfo_.src->bytes_in_buffer;
    return static_cast<std::uint64_t>(cinfo_.src->next_input_byte - stream.data);
  }

  // Chooses the output colour space and scale and computes the output size.
  bool PrepareOutput(int reduction) {
    if (setjmp(errors_.escape)) return false;
    cmyk_ = cinfo_.jpeg_color_space == JCS_CMYK || cinfo_.jpeg_color_space == JCS_YCCK;
    cinfo_.out_color_space = cmyk_ ? JCS_CMYK : JCS_EXT_BGRA;
    cinfo_.scale_num = 1;
    cinfo_.scale_denom = static_cast<unsigned>(reduction);
    jpeg_calc_output_dimensions(&cinfo_);
    return true;
  }

  // Counts the coefficient buffers of a file of several scans against the budget.
  bool ReserveCoefficients() { return errors_.budget->Reserve(CoefficientBufferBytes(cinfo_)); }

  // Decodes every row into the sink; CMYK rows are turned into B, G, R, A before they go.
  bool ReadRows(RowSink& sink) {
    if (setjmp(errors_.escape)) return false;
    // libjpeg's own limit, over everything it allocates, is what the budget has left.
    cinfo_.mem->max_memory_to_use = LibraryMemory() + static_cast<long>(CoefficientBufferBytes(cinfo_));
    jpeg_start_decompress(&cinfo_);
    while (cinfo_.output_scanline < cinfo_.output_height) {
      JSAMPROW row = sink.NextRow();
      jpeg_read_scanlines(&cinfo_, &row, 1);
      if (cmyk_) CmykToBgra(row, cinfo_.output_width, cinfo_.saw_Adobe_marker);
      sink.RowDone();
    }
    jpeg_finish_decompress(&cinfo_);
    return true;
  }

  // A failure of libjpeg's memory manager at its limit counts against the budget.
  void NoteMemoryFailure() {
    const int code = errors_.base.msg_code;
    if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY || code == JERR_TFILE_CREATE) {
      errors_.budget->MarkOverMemory();
    }
  }


 private:
  jpeg_decompress_struct cinfo_{};
  ErrorManager errors_{};
  jpeg_progress_mgr progress_{};
  std::unique_ptr<FileSource> fileSource_;  // the source when reading a file
  bool created_ = false;
  bool cmyk_ = false;

  long LibraryMemory() const {
    // At least a little, so that a nearly spent budget still fails inside libjpeg cleanly.
    constexpr std::uint64_t kFloor = 1 << 20;
    const std::uint64_t remaining = std::max(errors_.budget->Remaining(), kFloor);
    return static_cast<long>(std::min<std::uint64_t>(remaining, LONG_MAX));
  }
};

// True when an end-of-image marker follows the start of the compressed data (at offset
// `from`). Inside compressed data every 0xFF byte is followed by 0x00 or a restart marker, so FF
// D9 there is the real end. A file is searched from its end backwards, a piece at a time: a
// complete picture has its marker within the last few bytes.
bool HasEndMarker(const JpegStream& stream, std::uint64_t from) {
  if (!stream.file) {
    const std::uint8_t* end = stream.data + stream.size;
    for (const std::uint8_t* p = end - 1; p > stream.data + from; --p) {
      if (*p == 0xD9 && p[-1] == 0xFF) return true;
    }
    return false;
  }
  // The first piece is small: most files end with the marker itself.
  std::size_t pieceBytes = 4096;
  const auto piece = std::make_unique_for_overwrite<std::uint8_t[]>(kFileChunkBytes);
  DecodeBudget& budget = CurrentDecodeBudget();
  std::uint64_t end = stream.file->Size();
  bool followedByD9 = false;  // the byte after the piece being searched is D9
  while (end > from) {
    if (budget.OutOfTime()) return false;
    const std::uint64_t begin = end - std::min<std::uint64_t>(end - from, pieceBytes);
    const auto count = static_cast<std::size_t>(end - begin);
    if (stream.file->ReadAt(piece.get(), count, begin) != static_cast<long long>(count)) return false;
    pieceBytes = kFileChunkBytes;
    for (std::size_t i = count; i-- > 0;) {
      if (piece[i] == 0xFF && followedByD9) return true;
      followedByD9 = piece[i] == 0xD9;
    }
    end = begin;
  }
  return false;
}

std::string Reason(const char* what, const Decompressor& decompressor) {
  std::string reason = what;
  if (decompressor.Message()[0]) reason += std::string(": ") + decompressor.Message();
  return reason;
}

}  // namespace

namespace {

bool UsableStream(const JpegStream& stream) {
  return stream.file ? stream.file->IsOpen() && stream.file->Size() >= 4 : stream.data && stream.size >= 4;
}

bool ReadStreamInfo(const JpegStream& stream, JpegInfo& info, std::string& error) {
  if (!UsableStream(stream)) {
    error = "not a JPEG stream";
    return false;
  }
  DecodeBudgetScope budgetScope;
  // The end marker is looked for from the end of the file backwards: a file larger than the
  // memory budget is refused before that, as it is when its bytes are held in memory.
  if (stream.file && stream.file->Size() > budgetScope.Budget().Remaining()) {
    budgetScope.Budget().MarkOverMemory();
    error = budgetScope.Budget().Reason();
    return false;
  }
  Decompressor decompressor(budgetScope.Budget());
  if (!decompressor.ReadHeader(stream)) {
    error = Reason("bad JPEG header", decompressor);
    return false;
  }
  auto& cinfo = decompressor.Info();
  if (!AcceptableSize(cinfo.image_width, cinfo.image_height)) {
    error = "picture too large";
    return false;
  }
  // A file of several scans needs all its coefficients at once, whatever the output size.
  if (CoefficientBufferBytes(cinfo) > budgetScope.Budget().Remaining()) {
    budgetScope.Budget().MarkOverMemory();
    error = budgetScope.Budget().Reason();
    return false;
  }
  if (!HasEndMarker(stream, decompressor.StreamPosition(stream))) {
    error = budgetScope.Budget().Exceeded() ? budgetScope.Budget().Reason() : "JPEG data ends early";
    return false;
  }
  info.width = static_cast<int>(cinfo.image_width);
  info.height = static_cast<int>(cinfo.image_height);
  return true;
}

}  // namespace

bool ReadJpegInfo(const std::uint8_t* data, std::size_t size, JpegInfo& info, std::string& error) {
  return ReadStreamInfo(JpegStream{data, size, nullptr}, info, error);
}

bool ReadJpegInfo(const PictureFile& file, JpegInfo& info, std::string& error) {
  return ReadStreamInfo(JpegStream{nullptr, 0, &file}, info, error);
}

int ReducedJpegSide(int side, int reduction) { return (side + reduction - 1) / reduction; }

namespace {

bool ReducedSideServes(int reducedSide, int targetSide) {
  return reducedSide == targetSide || 2LL * reducedSide >= 3LL * targetSide;
}

}  // namespace

int ChooseJpegReduction(int width, int height, int targetWidth, int targetHeight) {
  for (int reduction : {8, 4, 2}) {
    if (ReducedSideServes(ReducedJpegSide(width, reduction), targetWidth) &&
        ReducedSideServes(ReducedJpegSide(height, reduction), targetHeight)) {
      return reduction;
    }
  }
  return 1;
}

namespace {

bool DecodeStreamRows(const JpegStream& stream, int reduction, RowSink& sink, std::string& error) {
  if (reduction != 1 && reduction != 2 && reduction != 4 && reduction != 8) {
    error = "unsupported JPEG reduction";
    return false;
  }
  if (!UsableStream(stream)) {
    error = "not a JPEG stream";
    return false;
  }
  DecodeBudgetScope budgetScope;
  DecodeBudget& budget = budgetScope.Budget();
  Decompressor decompressor(budget);
  if (!decompressor.ReadHeader(stream)) {
    error = Reason("bad JPEG header", decompressor);
    return false;
  }
  auto& cinfo = decompressor.Info();
  if (!AcceptableSize(cinfo.image_width, cinfo.image_height)) {
    error = "picture too large";
    return false;
  }
  if (!decompressor.ReserveCoefficients()) {
    error = budget.Reason();
    return false;
  }
  if (!decompressor.PrepareOutput(reduction)) {
    error = Reason("unsupported JPEG", decompressor);
    return false;
  }
  if (!sink.Begin(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), false)) {
    error = budget.Exceeded() ? budget.Reason() : "out of memory";
    return false;
  }
  if (!decompressor.ReadRows(sink)) {
    decompressor.NoteMemoryFailure();
    error = budget.Exceeded() ? budget.Reason() : Reason("bad JPEG data", decompressor);
    return false;
  }
  return true;
}

}  // namespace

bool DecodeJpegRows(const std::uint8_t* data, std::size_t size, int reduction, RowSink& sink, std::string& error) {
  return DecodeStreamRows(JpegStream{data, size, nullptr}, reduction, sink, error);
}

bool DecodeJpegRows(const PictureFile& file, int reduction, RowSink& sink, std::string& error) {
  return DecodeStreamRows(JpegStream{nullptr, 0, &file}, reduction, sink, error);
}

bool DecodeJpegReduced(const std::uint8_t* data, std::size_t size, int reduction, DecodedImage& out,
                       std::string& error) {
  ImageSink sink;
  if (!DecodeJpegRows(data, size, reduction, sink, error)) return false;
  if (!sink.Finish(out)) {
    error = "JPEG rows missing";
    return false;
  }
  return true;
}

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error) {
  return DecodeJpegReduced(data, size, 1, out, error);
}

}  // namespace platform::imaging
