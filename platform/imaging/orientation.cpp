/*
 * Works out how a stored picture is turned and rearranges its pixels to stand upright.
 * OrientationLeftAfterDecoding picks a reader by file format; the JPEG one walks the marker
 * segments and hands the Exif block to ExifOrientation, which has libexif parse it. The number
 * found is what ApplyOrientation takes to build a turned copy, pixel by pixel, through SourceOf.
 * The Exif readers here answer "upright" when they find nothing usable, so a damaged tag does not
 * count as an error. OrientationOfTransform expresses a rotation and mirror in the same numbering.
 */
#include "platform/imaging/orientation.h"

#include <libexif/exif-data.h>

#include <cstring>
#include <memory>

#include "platform/imaging/decode_budget.h"

namespace platform::imaging {
namespace {

struct ExifDataCloser {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};

// Where the output pixel (x, y) comes from in a source of sourceWidth x sourceHeight.
void SourceOf(int orientation, int x, int y, int sourceWidth, int sourceHeight, int& sourceX, int& sourceY) {
  // Mapping from output back to source fills each output pixel exactly once. With orientation 6 a
  // 4 x 3 source becomes 3 x 4, and output (0, 0) reads source (0, 2), the bottom-left corner, as
  // a clockwise quarter turn needs.
  switch (orientation) {
    case 2: sourceX = sourceWidth - 1 - x; sourceY = y; return;
    case 3: sourceX = sourceWidth - 1 - x; sourceY = sourceHeight - 1 - y; return;
    case 4: sourceX = x; sourceY = sourceHeight - 1 - y; return;
    case 5: sourceX = y; sourceY = x; return;
    case 6: sourceX = y; sourceY = sourceHeight - 1 - x; return;
    case 7: sourceX = sourceWidth - 1 - y; sourceY = sourceHeight - 1 - x; return;
    case 8: sourceX = sourceWidth - 1 - y; sourceY = x; return;
    default: sourceX = x; sourceY = y; return;
  }
}

std::uint16_t Be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

}  // namespace

bool ApplyOrientation(DecodedImage& image, int orientation, std::string& error) {
  if (orientation < 2 || orientation > 8 || image.width <= 0 || image.height <= 0) return true;
  DecodeBudgetScope budgetScope;
  // Reserved before the copy is allocated, so a refusal leaves the picture as it was.
  if (!budgetScope.Budget().Reserve(image.bgra.size())) {
    error = budgetScope.Budget().Reason();
    return false;
  }
  const bool swapsSides = orientation >= 5;
  const int width = swapsSides ? image.height : image.width;
  const int height = swapsSides ? image.width : image.height;
  // A second buffer is needed because writing in place would overwrite pixels that are still to be
  // read.
  PictureBytes turned(image.bgra.size());
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = turned.data() + static_cast<std::size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      int sourceX = 0, sourceY = 0;
      SourceOf(orientation, x, y, image.width, image.height, sourceX, sourceY);
      // image.width is still the source's row length here; the new sides may be stored only after
      // the loops.
      std::memcpy(row + static_cast<std::size_t>(x) * 4,
                  image.bgra.data() + (static_cast<std::size_t>(sourceY) * image.width + sourceX) * 4, 4);
    }
  }
  image.bgra = std::move(turned);
  image.width = width;
  image.height = height;
  return true;
}

int ExifOrientation(const std::uint8_t* data, std::size_t size) {
  // The minimum is the length of a TIFF header and also covers the marker comparison below;
  // libexif takes its length as an unsigned int.
  if (!data || size < 8 || size > UINT32_MAX) return kUprightOrientation;
  std::unique_ptr<ExifData, ExifDataCloser> exif(exif_data_new());
  if (!exif) return kUprightOrientation;
  // With this option on, libexif adjusts loaded entries to the specification; off, the tag is read
  // as the file stored it.
  exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  // libexif wants the "Exif\0\0" marker; a bare TIFF block gets it in front.
  static constexpr std::uint8_t kMarker[6] = {'E', 'x', 'i', 'f', 0, 0};
  if (std::memcmp(data, kMarker, sizeof kMarker) == 0) {
    exif_data_load_data(exif.get(), data, static_cast<unsigned int>(size));
  } else {
    PictureBytes marked(kMarker, kMarker + sizeof kMarker);
    marked.insert(marked.end(), data, data + size);
    exif_data_load_data(exif.get(), marked.data(), static_cast<unsigned int>(marked.size()));
  }
  ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  // exif_get_short reads two bytes, so the entry must really hold one SHORT. The entry belongs to
  // `exif` and lives no longer than it.
  if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components != 1 || !entry->data) {
    return kUprightOrientation;
  }
  const int orientation = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
  return orientation >= 1 && orientation <= 8 ? orientation : kUprightOrientation;
}

int JpegExifOrientation(const std::uint8_t* data, std::size_t size) {
  if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return kUprightOrientation;
  std::size_t offset = 2;
  // Markers up to the first frame or scan; APP1 "Exif" is among the first segments.
  while (offset + 4 <= size && data[offset] == 0xFF) {
    const std::uint8_t marker = data[offset + 1];
    // C4, C8 and CC lie in the frame marker range but start no frame, so the walk goes on past
    // them.
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                                                               marker != 0xC8 && marker != 0xCC)) {
      break;
    }
    const std::size_t length = Be16(data + offset + 2);
    // The length counts its own two bytes. The loop condition keeps the subtraction from wrapping.
    if (length < 2 || length > size - offset - 2) break;
    const std::uint8_t* segment = data + offset + 4;
    const std::size_t segmentSize = length - 2;
    // APP1 segments with other contents, such as XMP, are passed over.
    if (marker == 0xE1 && segmentSize >= 6 && std::memcmp(segment, "Exif\0\0", 6) == 0) {
      return ExifOrientation(segment, segmentSize);
    }
    // A segment at offset 2 with length 16 has 14 bytes of content and puts the next marker at 20.
    offset += 2 + length;
  }
  return kUprightOrientation;
}

int OrientationLeftAfterDecoding(PictureFormat format, const std::uint8_t* data, std::size_t size) {
  switch (format) {
    case PictureFormat::Jpeg: return JpegExifOrientation(data, size);
    case PictureFormat::Tiff: return TiffOrientationLeft(data, size);
    case PictureFormat::Webp: return WebpExifOrientation(data, size);
    default: return kUprightOrientation;
  }
}

int OrientationOfTransform(int quarterTurnsAnticlockwise, bool mirror, bool mirrorTopBottom) {
  // Rows: quarter turns 0-3; columns: no mirror, left-right mirror, top-bottom mirror.
  static constexpr int kOrientations[4][3] = {{1, 2, 4}, {8, 7, 5}, {3, 4, 2}, {6, 5, 7}};
  const int column = !mirror ? 0 : (mirrorTopBottom ? 2 : 1);
  // The mask wraps the turns, so 5 counts as 1 and -1 as 3. One turn with a left-right mirror
  // gives 7.
  return kOrientations[quarterTurnsAnticlockwise & 3][column];
}

}  // namespace platform::imaging
