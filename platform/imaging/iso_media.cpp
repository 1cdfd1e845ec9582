/*
 * Recognises AVIF, HEIF, JPEG XL and SVG from their bytes, without decoding. Sizes are checked
 * before bytes are read, so null or short input gets a negative answer. The binary formats match
 * on signatures and brands, while SVG takes a scan to the name of the root element.
 */
#include "platform/imaging/iso_media.h"

#include <cstring>
#include <string_view>

namespace platform::imaging {
namespace {

// Widening before the shift keeps a top byte of 0x80 or more out of the sign bit of an int.
std::uint32_t Be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

bool IsAvifBrand(std::string_view brand) { return brand == "avif" || brand == "avis"; }

bool IsHeifBrand(std::string_view brand) {
  static constexpr std::string_view kBrands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};
  for (std::string_view known : kBrands) {
    if (brand == known) return true;
  }
  return false;
}

// Skips what may stand before an XML document's first element; false when the text ends first
// or holds something else.
bool SkipProlog(std::string_view& text) {
  // Each pass drops white space and one declaration, comment or doctype, leaving the text at the
  // first element.
  for (;;) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return false;
    text.remove_prefix(start);
    std::string_view end;
    if (text.starts_with("<?")) {
      end = "?>";
    } else if (text.starts_with("<!--")) {
      end = "-->";
    } else if (text.starts_with("<!DOCTYPE") || text.starts_with("<!doctype")) {
      end = ">";  // an internal subset with '>' inside is rare in pictures; the decoder judges
    } else {
      return true;
    }
    const std::size_t close = text.find(end);
    if (close == std::string_view::npos) return false;
    text.remove_prefix(close + end.size());
  }
}

}  // namespace

IsoMedia IsoMediaKind(const std::uint8_t* data, std::size_t size) {
  if (!data || size < 16 || std::memcmp(data + 4, "ftyp", 4) != 0) return IsoMedia::None;
  const std::size_t boxSize = Be32(data);
  // 16 bytes hold the box header, major brand and minor version; the upper bounds keep the loop
  // inside the data and short.
  if (boxSize < 16 || boxSize > size || boxSize > 4096) return IsoMedia::None;
  bool heif = false;
  // The major brand, then the compatible brands after the minor version.
  for (std::size_t offset = 8; offset + 4 <= boxSize; offset += offset == 8 ? 8 : 4) {
    const std::string_view brand(reinterpret_cast<const char*>(data + offset), 4);
    // An AVIF brand decides at once, but a HEIF brand is only noted: "mif1" followed by "avif" is
    // AVIF.
    if (IsAvifBrand(brand)) return IsoMedia::Avif;
    heif = heif || IsHeifBrand(brand);
  }
  return heif ? IsoMedia::Heif : IsoMedia::None;
}

bool LooksLikeJxl(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint8_t kContainer[] = {0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
  if (!data) return false;
  // A bare codestream has just this two-byte mark; the container has the longer signature.
  if (size >= 2 && data[0] == 0xFF && data[1] == 0x0A) return true;
  return size >= sizeof kContainer && std::memcmp(data, kContainer, sizeof kContainer) == 0;
}

bool LooksLikeSvg(const std::uint8_t* data, std::size_t size) {
  if (!data) return false;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (!SkipProlog(text) || !text.starts_with("<")) return false;
  text.remove_prefix(1);
  const std::size_t colon = text.find_first_of(": \t\r\n/>");
  // Drops a namespace prefix, so "svg:svg" is tested as "svg".
  if (colon != std::string_view::npos && text[colon] == ':' && colon < 32) text.remove_prefix(colon + 1);
  // The length test makes text[3] readable; that character must end the name, so "svgx" is
  // refused.
  if (!text.starts_with("svg") || text.size() < 4) return false;
  const char after = text[3];
  return after == ' ' || after == '\t' || after == '\r' || after == '\n' || after == '>' || after == '/';
}

}  // namespace platform::imaging
