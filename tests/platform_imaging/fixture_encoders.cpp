/*
 * Builds small synthetic pictures in memory and encodes them as JPEG, PNG, TIFF, GIF, JPEG 2000
 * and Windows metafile bytes for imaging tests. The picture generators yield straight RGBA, four
 * bytes a pixel, and the raster encoders read it back through At() or directly from the rgba
 * vector, converting it to the layout that the chosen options ask for. The encoders collect their
 * output in memory, except TIFF, which goes through a temporary file. The metafile builders take
 * no picture: they assemble drawing records word by word. Nothing is shared between calls but that
 * temporary path.
 */
#include "fixture_encoders.h"

#include <gif_lib.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace imaging_test {

// Corners come out as red top left, green top right, blue bottom left and white bottom right, so a
// flip, a rotation or a swap of channels shows at once. An odd size gives the extra column or row
// to the right or bottom: at width 5 the left half has 2 columns and the right 3.
RgbaPicture Quadrants(int width, int height) {
  RgbaPicture picture{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool right = x >= width / 2, bottom = y >= height / 2;
      std::uint8_t* p = picture.At(x, y);
      p[0] = (!bottom && !right) || (bottom && right) ? 255 : 0;
      p[1] = (!bottom && right) || (bottom && right) ? 255 : 0;
      p[2] = (bottom && !right) || (bottom && right) ? 255 : 0;
      p[3] = 255;
    }
  }
  return picture;
}

// The ranges keep the casts from wrapping: u and v stay below 1, so red runs from 40 to under 220,
// green from 30 to under 220, and blue stays within 28 to 228. Gradients without hard edges suit
// lossy codecs, which then stay close to the source.
RgbaPicture SmoothPicture(int width, int height) {
  RgbaPicture picture{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
      std::uint8_t* p = picture.At(x, y);
      p[0] = static_cast<std::uint8_t>(40 + 180 * u);
      p[1] = static_cast<std::uint8_t>(30 + 190 * v);
      p[2] = static_cast<std::uint8_t>(128 + 100 * std::sin(6.0 * (u + v)));
      p[3] = 255;
    }
  }
  return picture;
}

// Colours wrap modulo 256 on purpose of the cast: at x = 7, y = 0 red is 259, stored as 3.
// Neighbouring pixels therefore differ sharply, which makes a misplaced or blended pixel easy to
// tell.
RgbaPicture TranslucentPicture(int width, int height) {
  RgbaPicture picture{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = picture.At(x, y);
      p[0] = static_cast<std::uint8_t>(x * 37 + y * 11);
      p[1] = static_cast<std::uint8_t>(x * 5 + y * 53);
      p[2] = static_cast<std::uint8_t>(200 - x * 3 - y * 7);
      // Column 0 is fully transparent yet keeps its colour values. The other columns fall from
      // near 255 but never below 128: at width 4 the alphas are 0, 224, 192, 160.
      p[3] = static_cast<std::uint8_t>(x == 0 ? 0 : 255 - x * 255 / (2 * width));
    }
  }
  return picture;
}

std::string ToString(const Colour& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
         std::to_string(c.a) + ")";
}

// ---- JPEG ----

Bytes EncodeJpeg(const RgbaPicture& picture, const JpegOptions& options) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  // The error manager has to be in place before jpeg_create_compress, which may already report
  // through it.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  // A null buffer with size 0 makes jpeg_mem_dest allocate and grow the memory itself; it stays
  // ours to free.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = picture.width;
  cinfo.image_height = picture.height;
  // Grey wins when both grey and cmyk are set, here and in the row loop below, so the component
  // count and the samples agree.
  cinfo.input_components = options.grey ? 1 : (options.cmyk ? 4 : 3);
  cinfo.in_color_space = options.grey ? JCS_GRAYSCALE : (options.cmyk ? JCS_CMYK : JCS_RGB);
  // The defaults are derived from in_color_space, so that must be set first. Quality, sampling and
  // progression come afterwards because this call would overwrite them.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, options.quality, TRUE);
  if (!options.grey && !options.cmyk) {
    const int sampling = options.subsample ? 2 : 1;
    // Factor 2 for luma against 1 for both chroma components stores chroma at half width and half
    // height (4:2:0); factor 1 throughout keeps it at full size (4:4:4).
    cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = sampling;
    for (int c = 1; c < 3; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
  }
  // The scan script depends on the component count and colour space, and must be chosen before
  // compression starts.
  if (options.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width) * cinfo.input_components);
  // jpeg_write_scanlines advances next_scanline, which is why the loop has no counter of its own.
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = picture.At(x, y);
      if (options.grey) {
        // Grey is the red channel as it stands, not a weighted luma, so expected values can be
        // read straight from the source picture.
        row[x] = p[0];
      } else if (options.cmyk) {
        // Stored inverted, the way Adobe writes CMYK: C = R means 255 - R cyan ink; K 255 is no black.
        row[4 * x + 0] = p[0];
        row[4 * x + 1] = p[1];
        row[4 * x + 2] = p[2];
        row[4 * x + 3] = 255;
      } else {
        std::memcpy(&row[3 * x], p, 3);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  // Finishing flushes the last data and stores the final address and length in buffer and size, so
  // the copy below must come after it.
  jpeg_finish_compress(&cinfo);
  Bytes bytes(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  // Destroying the compressor does not release the memory that jpeg_mem_dest handed out.
  std::free(buffer);
  return bytes;
}

// ---- PNG ----

namespace {

// libpng delivers the file in pieces, in order; the io pointer is the Bytes object registered by
// png_set_write_fn.
void AppendPngData(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Memory needs no flushing, but a null callback would make libpng fall back to its stdio flush,
// which treats the io pointer as a FILE.
void FlushNothing(png_structp) {}

}  // namespace

// Pixels are first laid out as rows of whole bytes, one or two per sample, and libpng then packs,
// swaps and interlaces them. For palette output the picture may hold at most 2^bitDepth distinct
// RGBA values, since each takes an entry of its own.
Bytes EncodePng(const RgbaPicture& picture, const PngOptions& options) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendPngData, FlushNothing);
  int colourType = PNG_COLOR_TYPE_RGB, channels = 3;
  switch (options.kind) {
    case PngKind::Rgb: break;
    case PngKind::Rgba: colourType = PNG_COLOR_TYPE_RGB_ALPHA, channels = 4; break;
    case PngKind::Grey: colourType = PNG_COLOR_TYPE_GRAY, channels = 1; break;
    case PngKind::GreyAlpha: colourType = PNG_COLOR_TYPE_GRAY_ALPHA, channels = 2; break;
    case PngKind::Palette: colourType = PNG_COLOR_TYPE_PALETTE, channels = 1; break;
  }
  png_set_IHDR(png, info, picture.width, picture.height, options.bitDepth, colourType,
               options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::map<std::uint32_t, int> paletteIndex;
  std::vector<png_color> palette;
  std::vector<png_byte> paletteAlpha;
  if (options.kind == PngKind::Palette) {
    // Entries are numbered in order of first appearance. Alpha is part of the key, so one RGB
    // value with two alphas takes two entries, and palette and paletteAlpha stay parallel.
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
      std::uint32_t key;
      // The integer depends on the machine's byte order, which does not matter: it is compared
      // only with keys made the same way.
      std::memcpy(&key, &picture.rgba[i], 4);
      if (paletteIndex.emplace(key, static_cast<int>(palette.size())).second) {
        palette.push_back(png_color{picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2]});
        paletteAlpha.push_back(picture.rgba[i + 3]);
      }
    }
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // Without this chunk the palette's alpha is dropped and the colours decode as opaque.
    if (options.paletteAlpha) png_set_tRNS(png, info, paletteAlpha.data(), static_cast<int>(paletteAlpha.size()), nullptr);
  }
  png_write_info(png, info);
  // Output transformations belong between png_write_info and the image data. Packing lets the rows
  // hold one sample per byte at depths of 1, 2 and 4.
  if (options.bitDepth < 8) png_set_packing(png);
  if (options.bitDepth == 16) png_set_swap(png);  // rows below are little-endian 16-bit
  const int bytesPerSample = options.bitDepth == 16 ? 2 : 1;
  std::vector<std::vector<png_byte>> rows(picture.height,
                                          std::vector<png_byte>(picture.width * channels * bytesPerSample));
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = picture.At(x, y);
      std::uint8_t samples[4];
      int count = 0;
      switch (options.kind) {
        case PngKind::Rgb: samples[0] = p[0], samples[1] = p[1], samples[2] = p[2], count = 3; break;
        case PngKind::Rgba: std::memcpy(samples, p, 4), count = 4; break;
        case PngKind::Grey: samples[0] = p[0], count = 1; break;
        case PngKind::GreyAlpha: samples[0] = p[0], samples[1] = p[3], count = 2; break;
        case PngKind::Palette: {
          std::uint32_t key;
          std::memcpy(&key, p, 4);
          // The lookup finds an entry for every pixel, because the palette pass above walked the
          // same picture.
          samples[0] = static_cast<std::uint8_t>(paletteIndex[key]);
          count = 1;
          break;
        }
      }
      for (int c = 0; c < count; ++c) {
        std::uint8_t sample = samples[c];
        // Low depths keep the top bits: 200 at 2 bits becomes 200 >> 6 = 3, at 4 bits 12. Palette
        // samples are left alone because they are indices, and shifting would point them at other
        // entries.
        if (options.kind == PngKind::Grey && options.bitDepth < 8) sample >>= 8 - options.bitDepth;
        png_byte* out = &rows[y][(x * channels + c) * bytesPerSample];
        out[0] = sample;
        // Repeating the byte multiplies the value by 257, so 255 becomes 65535 and 0 stays 0. Both
        // halves are equal, so the byte swap leaves the value unchanged.
        if (bytesPerSample == 2) out[1] = sample;
      }
    }
  }
  std::vector<png_bytep> rowPointers;
  for (auto& row : rows) rowPointers.push_back(row.data());
  // png_write_image runs all the Adam7 passes itself, which is why it needs pointers to the whole
  // picture rather than one row at a time.
  png_write_image(png, rowPointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// ---- TIFF ----

Bytes EncodeTiff(const RgbaPicture& picture, const TiffOptions& options) {
  // The process id keeps parallel test processes apart. Calls within one process share the path,
  // so they must not run at the same time.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("vellora-fixture-" + std::to_string(::getpid()) + ".tif"))
                               .string();
  // The second letter of the mode fixes the byte order of the file: "b" for big-endian, "l" for
  // little-endian.
  TIFF* tiff = TIFFOpen(path.c_str(), options.bigEndian ? "wb" : "wl");
  if (!tiff) throw std::runtime_error("cannot write a TIFF fixture");
  const bool alpha = options.kind == TiffKind::RgbaUnassociated;
  const bool colour = options.kind == TiffKind::Rgb || alpha;
  const int samples = colour ? (alpha ? 4 : 3) : 1;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, picture.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, picture.height);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // Only the tag is written; the pixels are not turned to match. Orientation 1 is the TIFF
  // default, so the tag is left out then.
  if (options.orientation != 1) TIFFSetField(tiff, TIFFTAG_ORIENTATION, options.orientation);
  const int compression = options.compression == TiffCompression::Lzw       ? COMPRESSION_LZW
                          : options.compression == TiffCompression::Deflate ? COMPRESSION_ADOBE_DEFLATE
                                                                            : COMPRESSION_NONE;
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
  std::map<std::uint32_t, int> paletteIndex;
  switch (options.kind) {
    case TiffKind::Rgb: TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB); break;
    case TiffKind::RgbaUnassociated: {
      TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
      // Unassociated alpha means the colours are not premultiplied, which matches the straight
      // RGBA of the picture.
      std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
      TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
      break;
    }
    case TiffKind::Grey: TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK); break;
    case TiffKind::Palette: {
      TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
      // An 8-bit palette needs all 256 map entries, used or not. The picture must have no more
      // than 256 distinct RGBA values, or index would run past these vectors.
      std::vector<std::uint16_t> red(256), green(256), blue(256);
      for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
        std::uint32_t key;
        std::memcpy(&key, &picture.rgba[i], 4);
        // Taken before the insertion, so it is the number a new colour gets; for a colour already
        // known it goes unused.
        const int index = static_cast<int>(paletteIndex.size());
        if (paletteIndex.emplace(key, index).second) {
          // TIFF colour maps are 16-bit; times 257 spreads 0..255 exactly over 0..65535.
          red[index] = picture.rgba[i] * 257;
          green[index] = picture.rgba[i + 1] * 257;
          blue[index] = picture.rgba[i + 2] * 257;
        }
      }
      TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
      break;
    }
  }
  // Turns one picture row into file samples: a palette index, red alone for grey, or the first 3
  // or 4 channels. Strips and tiles both draw on it, so they hold the same pixels.
  auto sampleRow = [&](int y, std::vector<std::uint8_t>& row) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = picture.At(x, y);
      if (options.kind == TiffKind::Palette) {
        std::uint32_t key;
        std::memcpy(&key, p, 4);
        row[x] = static_cast<std::uint8_t>(paletteIndex[key]);
      } else {
        for (int c = 0; c < samples; ++c) row[x * samples + c] = samples == 1 ? p[0] : p[c];
      }
    }
  };
  std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width) * samples);
  if (options.tiled) {
    // TIFF requires tile sides to be multiples of 16, so this is the smallest tile allowed.
    constexpr int kTile = 16;
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kTile);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, kTile);
    std::vector<std::uint8_t> tile(static_cast<std::size_t>(kTile) * kTile * samples);
    for (int ty = 0; ty < picture.height; ty += kTile) {
      for (int tx = 0; tx < picture.width; tx += kTile) {
        // Tiles are written at full size even at the right and bottom edges. Clearing first keeps
        // the previous tile's pixels out of the padding: at width 20 the second tile has 4 real
        // columns and 12 of zeros.
        std::fill(tile.begin(), tile.end(), 0);
        for (int y = ty; y < std::min(ty + kTile, picture.height); ++y) {
          sampleRow(y, row);
          for (int x = tx; x < std::min(tx + kTile, picture.width); ++x) {
            std::memcpy(&tile[((y - ty) * kTile + (x - tx)) * samples], &row[x * samples], samples);
          }
        }
        // The position is given in pixels, not as a tile number.
        TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0);
      }
    }
  } else {
    // Short strips make even small pictures span several: 10 rows give strips of 4, 4 and 2.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 4);
    for (int y = 0; y < picture.height; ++y) {
      sampleRow(y, row);
      TIFFWriteScanline(tiff, row.data(), y, 0);
    }
  }
  // Closing writes out pending data and the directory, so the file can be read back only after
  // this.
  TIFFClose(tiff);
  std::ifstream in(path, std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  return bytes;
}

// ---- GIF ----

namespace {

int AppendGifData(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  // giflib takes a count other than the requested length as a write failure.
  return length;
}

}  // namespace

// The palette is keyed on RGB alone, so the picture's alpha is ignored; transparency comes only
// from transparentIndex. At most 256 distinct colours fit.
Bytes EncodeGif(const RgbaPicture& picture, const GifOptions& options) {
  std::map<std::uint32_t, int> index;
  std::vector<GifColorType> colours;
  for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
    const std::uint32_t key = picture.rgba[i] << 16 | picture.rgba[i + 1] << 8 | picture.rgba[i + 2];
    if (index.emplace(key, static_cast<int>(colours.size())).second) {
      colours.push_back(GifColorType{picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2]});
    }
  }
  // GIF colour tables have a power-of-two size, and GifMakeMapObject refuses others. Five colours
  // give a table of 8, the last three padded with black.
  int mapSize = 2;
  while (mapSize < static_cast<int>(colours.size())) mapSize *= 2;
  colours.resize(mapSize, GifColorType{0, 0, 0});
  ColorMapObject* map = GifMakeMapObject(mapSize, colours.data());

  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendGifData, &error);
  // True selects GIF89a, which the transparency extension needs. It must precede the screen
  // descriptor, as that writes the file's signature.
  EGifSetGifVersion(gif, true);
  // Zero means the screen is as large as the picture; a larger screen with left and top leaves a
  // margin around the frame.
  const int screenWidth = options.screenWidth ? options.screenWidth : picture.width;
  const int screenHeight = options.screenHeight ? options.screenHeight : picture.height;
  EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map);
  std::vector<int> order;
  if (options.interlaced) {
    // giflib sets the interlace flag but writes lines in the order it is given them, so the four
    // passes are spelled out here. Ten rows go out as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
      for (int y = start; y < picture.height; y += step) order.push_back(y);
  } else {
    for (int y = 0; y < picture.height; ++y) order.push_back(y);
  }
  for (int frame = 0; frame < options.frames; ++frame) {
    if (options.transparentIndex >= 0) {
      // The bytes are the flags (1 marks the index as valid), a two-byte delay of zero, and the
      // transparent index. The block applies to the next image, so it is repeated before each
      // frame.
      GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(options.transparentIndex)};
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    }
    EGifPutImageDesc(gif, options.left, options.top, picture.width, picture.height, options.interlaced, nullptr);
    std::vector<GifPixelType> line(picture.width);
    for (int y : order) {
      for (int x = 0; x < picture.width; ++x) {
        const std::uint8_t* p = picture.At(x, y);
        const int i = index[p[0] << 16 | p[1] << 8 | p[2]];
        // Frames after the first mirror the indices so that a decoder returning the wrong frame is
        // noticed: in a table of 4, index 0 becomes 3. In a padded table a mirrored index may land
        // on the black filler.
        line[x] = static_cast<GifPixelType>(frame == 0 ? i : mapSize - 1 - i);
      }
      EGifPutLine(gif, line.data(), picture.width);
    }
  }
  // Closing appends the trailer through AppendGifData, so out must still be alive here and is
  // complete only afterwards.
  EGifCloseFile(gif, &error);
  // The screen descriptor made its own copy of the map, leaving this one for us to free.
  GifFreeMapObject(map);
  return out;
}

// ---- JPEG 2000 ----

namespace {

// Stands in for a seekable file, as the encoder goes back to fill in lengths it learns later. The
// position may lie inside bytes, and bytes never shrinks.
struct Sink {
  Bytes bytes;
  std::size_t position = 0;
};

OPJ_SIZE_T WriteSink(void* data, OPJ_SIZE_T count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  // Grows only when the write passes the end. After seeking to 20 in 100 bytes, writing 4
  // overwrites in place: the size stays 100 and the position becomes 24.
  if (sink->bytes.size() < sink->position + count) sink->bytes.resize(sink->position + count);
  std::memcpy(sink->bytes.data() + sink->position, data, count);
  sink->position += count;
  return count;
}

OPJ_OFF_T SkipSink(OPJ_OFF_T count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  sink->position += static_cast<std::size_t>(count);
  // Skipping past the end leaves zero bytes in the gap, as a file would.
  if (sink->bytes.size() < sink->position) sink->bytes.resize(sink->position);
  return count;
}

OPJ_BOOL SeekSink(OPJ_OFF_T position, void* user) {
  static_cast<Sink*>(user)->position = static_cast<std::size_t>(position);
  return OPJ_TRUE;
}

}  // namespace

Bytes EncodeJpeg2000(const RgbaPicture& picture, const Jpeg2000Options& options) {
  // One grey or three colour components, plus alpha as the last one if asked for.
  const int count = (options.grey ? 1 : 3) + (options.alpha ? 1 : 0);
  std::vector<opj_image_cmptparm_t> parameters(count);
  for (auto& c : parameters) {
    std::memset(&c, 0, sizeof c);
    c.dx = c.dy = 1;
    c.w = picture.width;
    c.h = picture.height;
    c.prec = 8;
  }
  opj_image_t* image =
      opj_image_create(count, parameters.data(), options.grey ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
  image->x0 = image->y0 = 0;
  image->x1 = picture.width;
  image->y1 = picture.height;
  for (int c = 0; c < count; ++c) {
    // Maps a component to its RGBA channel: grey with alpha takes channels 0 and 3, colour with
    // alpha takes 0, 1, 2 and 3.
    const int channel = options.alpha && c == count - 1 ? 3 : (options.grey ? 0 : c);
    if (channel == 3) image->comps[c].alpha = 1;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) image->comps[c].data[y * picture.width + x] = picture.At(x, y)[channel];
  }
  opj_cparameters_t settings;
  opj_set_default_encoder_parameters(&settings);
  settings.tcp_numlayers = 1;
  // Rate 0 sets no size limit for the single layer, and with the default reversible transform the
  // pixels survive exactly.
  settings.tcp_rates[0] = 0;
  settings.cp_disto_alloc = 1;
  // Two resolutions mean a single halving, where the library's default of 6 is too deep for very
  // small pictures.
  settings.numresolution = 2;
  // The multiple component transform works on three colour components, so grey, with or without
  // alpha, goes without it.
  settings.tcp_mct = count >= 3 ? 1 : 0;
  // JP2 wraps the codestream in boxes; J2K is the bare codestream.
  opj_codec_t* codec = opj_create_compress(options.boxes ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  opj_setup_encoder(codec, &settings, image);
  Sink sink;
  opj_stream_t* stream = opj_stream_create(1 << 16, OPJ_FALSE);
  // The null is the function for freeing the user data: sink is a local and must not be freed by
  // the stream.
  opj_stream_set_user_data(stream, &sink, nullptr);
  opj_stream_set_write_function(stream, WriteSink);
  opj_stream_set_skip_function(stream, SkipSink);
  opj_stream_set_seek_function(stream, SeekSink);
  const bool encoded = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                       opj_end_compress(codec, stream);
  // Everything is released before the result is tested, so a failed encoding does not leak when it
  // throws.
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  if (!encoded) throw std::runtime_error("cannot write a JPEG 2000 fixture");
  return sink.bytes;
}

// ---- Metafiles ----

namespace {

using Words = std::vector<std::uint16_t>;

// Metafiles are little-endian: 0x0300 is stored as 00 03 whatever the host's byte order.
void PutWord(Bytes& out, std::uint16_t word) {
  out.push_back(static_cast<std::uint8_t>(word & 0xFF));
  out.push_back(static_cast<std::uint8_t>(word >> 8));
}

void PutDoubleWord(Bytes& out, std::uint32_t value) {
  PutWord(out, static_cast<std::uint16_t>(value & 0xFFFF));
  PutWord(out, static_cast<std::uint16_t>(value >> 16));
}

// One record: its size in words, its function, its parameters.
Bytes Record(std::uint16_t function, const Words& parameters = {}) {
  Bytes out;
  // The 3 counts the record's own head, two words of size and one of function. SelectObject(0) has
  // one parameter and so a size of 4 words, 8 bytes.
  PutDoubleWord(out, static_cast<std::uint32_t>(3 + parameters.size()));
  PutWord(out, function);
  for (std::uint16_t word : parameters) PutWord(out, word);
  return out;
}

Bytes SolidBrush(int r, int g, int b) {
  // The colour spans two words, red in the low byte of the first, green in its high byte, blue in
  // the second: (0, 128, 0) gives 0x8000 and 0.
  return Record(0x02FC, {0, static_cast<std::uint16_t>(r | g << 8), static_cast<std::uint16_t>(b), 0});
}
// Style 5 is the Windows null pen, so shapes are filled without an outline that would spill over
// the boundary between the halves.
Bytes NullPen() { return Record(0x02FA, {5, 0, 0, 0, 0}); }
// The index is a slot in the object table. Objects are not numbered when created: each takes the
// lowest free slot.
Bytes SelectObject(std::uint16_t index) { return Record(0x012D, {index}); }
Bytes DeleteObject(std::uint16_t index) { return Record(0x01F0, {index}); }
// Rectangles and ellipses take their parameters bottom, right, top, left.
Bytes Shape(std::uint16_t function, int left, int top, int right, int bottom) {
  return Record(function, {static_cast<std::uint16_t>(bottom), static_cast<std::uint16_t>(right),
                           static_cast<std::uint16_t>(top), static_cast<std::uint16_t>(left)});
}

// Joins the records, adds the end record and puts the nine-word header in front. Sizes in the
// header count 16-bit words, not bytes, and objects is the number of slots in use at once.
Bytes StandardMetafile(const std::vector<Bytes>& records, std::uint16_t objects) {
  Bytes body;
  // Starts at 3 because the end record, not in the list, has that size.
  std::uint32_t largest = 3;
  for (const Bytes& record : records) {
    body.insert(body.end(), record.begin(), record.end());
    largest = std::max<std::uint32_t>(largest, static_cast<std::uint32_t>(record.size() / 2));
  }
  const Bytes end = Record(0x0000);
  body.insert(body.end(), end.begin(), end.end());
  Bytes out;
  PutWord(out, 1);
  PutWord(out, 9);
  PutWord(out, 0x0300);
  // Counts the header and the end record too: an empty list gives 9 + 3 = 12 words.
  PutDoubleWord(out, static_cast<std::uint32_t>(9 + body.size() / 2));
  PutWord(out, objects);
  PutDoubleWord(out, largest);
  PutWord(out, 0);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace

Bytes PlaceableTwoHalvesWmf() {
  // Draws a red left and a blue right half in a 960 by 480 window; the extent record takes height
  // before width. The pen holds slot 0 and the red brush slot 1. Deleting the brush frees slot 1
  // for the blue one, so two slots are enough.
  const Bytes metafile = StandardMetafile(
      {Record(0x020B, {0, 0}), Record(0x020C, {480, 960}), NullPen(), SelectObject(0), SolidBrush(255, 0, 0),
       SelectObject(1), Shape(0x041B, 0, 0, 480, 480), DeleteObject(1), SolidBrush(0, 0, 255), SelectObject(1),
       Shape(0x041B, 480, 0, 960, 480)},
      2);
  Bytes head;
  PutDoubleWord(head, 0x9AC6CDD7);
  // A zero handle, then the bounds left, top, right and bottom, then the units per inch: 960 by
  // 480 units at 960 per inch make a picture of 1 by 0.5 inch.
  for (std::uint16_t word : {0, 0, 0, 960, 480, 960}) PutWord(head, word);
  PutDoubleWord(head, 0);
  std::uint16_t checksum = 0;
  // The checksum is the XOR of the ten words before it, so it has to be computed once they are all
  // in place and before it is appended itself.
  for (std::size_t i = 0; i < head.size(); i += 2) checksum ^= static_cast<std::uint16_t>(head[i] | head[i + 1] << 8);
  PutWord(head, checksum);
  head.insert(head.end(), metafile.begin(), metafile.end());
  return head;
}

// Has neither the placeable header nor window records, so the file states no size; a reader has
// only the shapes to go by, which cover 200 by 100 units, green on the left and blue on the right.
Bytes StandardTwoHalvesWmf() {
  return StandardMetafile({NullPen(), SelectObject(0), SolidBrush(0, 128, 0), SelectObject(1), Shape(0x041B, 0, 0, 100, 100),
                           DeleteObject(1), SolidBrush(0, 0, 255), SelectObject(1), Shape(0x041B, 100, 0, 200, 100)},
                          2);
}

}  // namespace imaging_test
