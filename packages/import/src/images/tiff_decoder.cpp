// TIFF decoding. The order of the checks is part of the behaviour: the
// first failing check decides the message the user sees. Every size is
// computed in 64 bits and checked against its limit before the buffers it
// describes are allocated; each decoded strip or tile is also charged
// against a decode budget derived from the image size, so a file with many
// overlapping tiles cannot make decoding run away.

#include "brisle/import/images/tiff_decoder.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "images/tiff_codecs.h"
#include "images/tiff_directory.h"

namespace brisle::import {
namespace {

using tiff::Directory;

// Limit for one decoded strip or tile, 256 MiB.
constexpr std::uint64_t MAX_TILE_BYTES = 268'435'456;
// Limit for the samples of the whole image, 512 MiB, counted at the one or two bytes each takes in
// memory.
constexpr std::uint64_t MAX_SAMPLE_BYTES = 536'870'912;
constexpr std::uint64_t DECODE_BUDGET_SLACK = 16'777'216;

enum Tag : std::uint16_t {
  IMAGE_WIDTH = 256,
  IMAGE_LENGTH = 257,
  BITS_PER_SAMPLE = 258,
  COMPRESSION = 259,
  PHOTOMETRIC = 262,
  FILL_ORDER = 266,
  STRIP_OFFSETS = 273,
  SAMPLES_PER_PIXEL = 277,
  ROWS_PER_STRIP = 278,
  STRIP_BYTE_COUNTS = 279,
  PLANAR_CONFIGURATION = 284,
  PREDICTOR = 317,
  COLOR_MAP = 320,
  TILE_WIDTH = 322,
  TILE_LENGTH = 323,
  TILE_OFFSETS = 324,
  TILE_BYTE_COUNTS = 325,
  INK_SET = 332,
  EXTRA_SAMPLES = 338,
  SAMPLE_FORMAT = 339,
  YCBCR_SUBSAMPLING = 530,
};

// Drops any fraction, so 2.5 is shown as "2".
std::string number(double value) {
  return std::to_string(static_cast<long long>(value));
}

// Division rounded up: 17 over 8 gives 24 / 8 = 3. `b` must not be zero, and a + b - 1 must fit in
// 64 bits.
std::uint64_t ceilDiv(std::uint64_t a, std::uint64_t b) {
  return (a + b - 1) / b;
}

// A value read from the directory as a non-negative integer (saturating).
std::uint64_t whole(double value) {
  // The negated test also sends NaN to 0, along with negative values.
  if (!(value > 0)) return 0;
  if (value >= 9007199254740991.0) return 9007199254740991ull;
  return static_cast<std::uint64_t>(value);
}

// The geometry of the image after checking, shared by all later steps. Strips are described as
// tiles as wide as the image, so the rest of the decoder knows only tiles. `offsets` and
// `byteCounts` point into the Directory, which must therefore outlive the Layout; either may be
// null when its tag is absent.
struct Layout {
  std::uint64_t width = 0, height = 0, samples = 1, bits = 1;
  int compression = 1, photometric = 1, fillOrder = 1, predictor = 1, sampleFormat = 1;
  bool planar = false;
  std::uint64_t tileWidth = 0, tileHeight = 0;
  std::uint64_t across = 0, down = 0, planes = 1;
  std::uint64_t samplesInTile = 1, tileRowBytes = 0, tileBytes = 0;
  const std::vector<double>* offsets = nullptr;
  const std::vector<double>* byteCounts = nullptr;
};

// Later steps index buffers from these numbers without checking them again, so a new field or
// format needs its limits enforced here.
Layout checkLayout(const Directory& dir) {
  Layout l;
  l.width = whole(dir.first(IMAGE_WIDTH, 0));
  l.height = whole(dir.first(IMAGE_LENGTH, 0));
  if (l.width == 0 || l.height == 0) throw TiffError("TIFF has no image size.");
  // Each side is tested before the product, because two values saturated by whole() would overflow
  // 64 bits when multiplied.
  if (l.width > MAX_PICTURE_PIXELS || l.height > MAX_PICTURE_PIXELS ||
      l.width * l.height > MAX_PICTURE_PIXELS)
    throw TiffError("TIFF is too large (" + number(l.width) + "\u00D7" + number(l.height) + ").");

  const double samples = dir.first(SAMPLES_PER_PIXEL, 1);
  if (!(samples >= 1 && samples <= 16))
    throw TiffError("TIFF has " + number(samples) + " samples per pixel.");
  l.samples = whole(samples);
  // The list is never empty when present, since readDirectory skips entries without values;
  // front() relies on that. Without the tag the depth stays at 1 bit.
  if (const std::vector<double>* bits = dir.values(BITS_PER_SAMPLE)) {
    for (const double value : *bits) {
      if (value != bits->front())
        throw TiffError("TIFF with differing bits per sample is not supported.");
    }
    l.bits = whole(bits->front());
  }
  if (l.bits != 1 && l.bits != 2 && l.bits != 4 && l.bits != 8 && l.bits != 16)
    throw TiffError("TIFF with " + number(dir.first(BITS_PER_SAMPLE, 1)) +
                    " bits per sample is not supported.");
  l.sampleFormat = static_cast<int>(dir.first(SAMPLE_FORMAT, 1));
  if (l.sampleFormat == 3) throw TiffError("Floating-point TIFF is not supported.");
  l.predictor = static_cast<int>(dir.first(PREDICTOR, 1));
  if (l.predictor == 3) throw TiffError("TIFF floating-point predictor is not supported.");

  l.compression = static_cast<int>(dir.first(COMPRESSION, 1));
  // Without the tag, three or more samples are taken as RGB (2) and fewer as grey with black at
  // zero (1).
  l.photometric = static_cast<int>(dir.first(PHOTOMETRIC, l.samples >= 3 ? 2 : 1));
  // With a single sample the planar and interleaved arrangements are the same, so it is treated as
  // interleaved.
  l.planar = dir.first(PLANAR_CONFIGURATION, 1) == 2 && l.samples > 1;
  l.fillOrder = static_cast<int>(dir.first(FILL_ORDER, 1));

  if (dir.has(TILE_OFFSETS)) {
    l.tileWidth = whole(dir.first(TILE_WIDTH, 0));
    l.tileHeight = whole(dir.first(TILE_LENGTH, 0));
    l.offsets = dir.values(TILE_OFFSETS);
    l.byteCounts = dir.values(TILE_BYTE_COUNTS);
  } else {
    l.tileWidth = l.width;
    // Without the tag the whole image is one strip. The clamp turns 0 into 1 and cuts oversized
    // values to the image height.
    l.tileHeight =
        std::clamp<std::uint64_t>(whole(dir.first(ROWS_PER_STRIP, l.height)), 1, l.height);
    l.offsets = dir.values(STRIP_OFFSETS);
    l.byteCounts = dir.values(STRIP_BYTE_COUNTS);
  }
  // A tile may exceed the image only up to the next multiple of 16: an image 100 wide allows 7 *
  // 16 = 112. The zero tests also protect the divisions below.
  if (l.tileWidth == 0 || l.tileHeight == 0 || l.tileWidth > ceilDiv(l.width, 16) * 16 ||
      l.tileHeight > ceilDiv(l.height, 16) * 16)
    throw TiffError("TIFF tile size is invalid.");
  l.across = ceilDiv(l.width, l.tileWidth);
  l.down = ceilDiv(l.height, l.tileHeight);
  l.planes = l.planar ? l.samples : 1;
  // Too many offsets are refused, but too few are accepted; readSamples leaves the areas without
  // one at zero.
  if (l.offsets && l.offsets->size() > l.across * l.down * l.planes)
    throw TiffError("TIFF has more tiles than its image size allows.");

  l.samplesInTile = l.planar ? 1 : l.samples;
  // Each row starts on a whole byte, so ten 1-bit samples take two bytes and the last six bits are
  // padding.
  l.tileRowBytes = ceilDiv(l.tileWidth * l.samplesInTile * l.bits, 8);
  l.tileBytes = l.tileRowBytes * l.tileHeight;
  if (l.tileBytes > MAX_TILE_BYTES) throw TiffError("TIFF strip or tile is too large.");
  const std::uint64_t totalSamples = l.width * l.height * l.samples;
  if (totalSamples * (l.bits > 8 ? 2 : 1) > MAX_SAMPLE_BYTES)
    throw TiffError("TIFF is too large (" + number(l.width) + "\u00D7" + number(l.height) +
                    "\u00D7" + number(l.samples) + ").");
  return l;
}

// Expects `out` to be zeroed already, as short input fills only its front. Unsupported
// compressions are reported here and not in checkLayout, so the message appears only after all
// layout checks have passed and a strip or tile is actually reached.
void decompress(const Layout& l, std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  switch (l.compression) {
    case 1:
      std::copy_n(in.begin(), std::min(in.size(), out.size()), out.begin());
      break;
    case 32773:
      tiff::unpackBits(in, out);
      break;
    case 5:
      tiff::decodeLzw(in, out);
      break;
    case 8:
    case 32946:
      tiff::inflateDeflate(in, out);
      break;
    case 6:
    case 7:
      throw TiffError("JPEG-compressed TIFF is not supported.");
    case 2:
    case 3:
    case 4:
      throw TiffError("CCITT fax-compressed TIFF is not supported.");
    default:
      throw TiffError("TIFF compression " + std::to_string(l.compression) + " is not supported.");
  }
}

// Swaps the nibbles, then the bit pairs, then neighbouring bits: 0x01 becomes 0x10, 0x40 and
// finally 0x80.
std::uint8_t reverseBits(std::uint8_t byte) {
  byte = static_cast<std::uint8_t>((byte & 0xF0) >> 4 | (byte & 0x0F) << 4);
  byte = static_cast<std::uint8_t>((byte & 0xCC) >> 2 | (byte & 0x33) << 2);
  return static_cast<std::uint8_t>((byte & 0xAA) >> 1 | (byte & 0x55) << 1);
}

// Restores samples stored as differences from the pixel to the left, in place. Going left to right
// matters, since each sum needs its left neighbour already restored; every row starts afresh. The
// 8-bit values 10, 5, 250 become 10, 15, 9, the last wrapping at 256.
void undoPredictor(const Layout& l, std::span<std::uint8_t> tile, bool littleEndian) {
  if (l.bits != 8 && l.bits != 16)
    throw TiffError("TIFF predictor with " + std::to_string(l.bits) +
                    " bits per sample is not supported.");
  // Distance to the same channel of the previous pixel; a planar tile holds one channel, so there
  // it is 1.
  const std::size_t stride = static_cast<std::size_t>(l.samplesInTile);
  const std::size_t rowValues = static_cast<std::size_t>(l.tileWidth * l.samplesInTile);
  for (std::uint64_t row = 0; row < l.tileHeight; ++row) {
    std::uint8_t* bytes = tile.data() + row * l.tileRowBytes;
    if (l.bits == 8) {
      for (std::size_t i = stride; i < rowValues; ++i)
        bytes[i] = static_cast<std::uint8_t>(bytes[i] + bytes[i - stride]);
      continue;
    }
    // The bytes are still in file order here. The sum is written back in that same order, because
    // placeTile does the conversion to native numbers.
    const auto get = [&](std::size_t i) {
      return littleEndian ? static_cast<unsigned>(bytes[2 * i] | bytes[2 * i + 1] << 8)
                          : static_cast<unsigned>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    };
    for (std::size_t i = stride; i < rowValues; ++i) {
      const unsigned value = (get(i) + get(i - stride)) & 0xFFFF;
      bytes[2 * i] = static_cast<std::uint8_t>(littleEndian ? value : value >> 8);
      bytes[2 * i + 1] = static_cast<std::uint8_t>(littleEndian ? value >> 8 : value);
    }
  }
}

// Samples of the whole image, pixel-interleaved, one or two bytes each
// (16-bit samples as native numbers).
struct Samples {
  std::vector<std::uint8_t> narrow;
  std::vector<std::uint16_t> wide;
  unsigned at(std::size_t index) const { return wide.empty() ? narrow[index] : wide[index]; }
};

// Copies the part of a decoded tile that lies inside the image to its place in `samples`. `x0` and
// `y0` must lie inside the image, or the subtractions below would wrap; the tile grid of
// checkLayout ensures this.
void placeTile(const Layout& l, std::span<const std::uint8_t> tile, std::uint64_t plane,
               std::uint64_t x0, std::uint64_t y0, bool littleEndian, Samples& samples) {
  // Tiles on the right and bottom edges are cropped: with a width of 100 and tiles of 64, the
  // second column keeps 36 pixels.
  const std::uint64_t columns = std::min(l.tileWidth, l.width - x0);
  const std::uint64_t rows = std::min(l.tileHeight, l.height - y0);
  const bool flipSign = l.sampleFormat == 2;
  for (std::uint64_t ty = 0; ty < rows; ++ty) {
    const std::uint8_t* row = tile.data() + ty * l.tileRowBytes;
    for (std::uint64_t tx = 0; tx < columns; ++tx) {
      for (std::uint64_t s = 0; s < l.samplesInTile; ++s) {
        const std::uint64_t index = tx * l.samplesInTile + s;
        unsigned value;
        if (l.bits == 16) {
          value = littleEndian ? row[2 * index] | row[2 * index + 1] << 8
                               : row[2 * index] << 8 | row[2 * index + 1];
          // Flipping the top bit moves the signed range onto the unsigned one in order: -32768
          // becomes 0, and 0 becomes 32768.
          if (flipSign) value ^= 0x8000;
        } else if (l.bits == 8) {
          value = row[index];
          if (flipSign) value ^= 0x80;
        } else {
          // Small samples are packed from the high bit down. With 4 bits, index 1 starts at bit 4
          // and is shifted by 0, giving the low nibble. As 1, 2 and 4 divide 8, no sample crosses
          // a byte.
          const std::uint64_t bit = index * l.bits;
          value = (row[bit / 8] >> (8 - l.bits - bit % 8)) & ((1u << l.bits) - 1);
        }
        const std::uint64_t sample = l.planar ? plane : s;
        const std::size_t target =
            static_cast<std::size_t>(((y0 + ty) * l.width + x0 + tx) * l.samples + sample);
        if (l.bits == 16) {
          samples.wide[target] = static_cast<std::uint16_t>(value);
        } else {
          samples.narrow[target] = static_cast<std::uint8_t>(value);
        }
      }
    }
  }
}

// Walks the tile grid and runs each tile through decompression, bit reversal, predictor and
// placement, in that order. The buffers start at zero, so a tile with no offset, or with one
// beyond the data, leaves zero samples and raises no error.
Samples readSamples(const Layout& l, const Directory& dir, std::span<const std::uint8_t> data) {
  Samples samples;
  const std::size_t count = static_cast<std::size_t>(l.width * l.height * l.samples);
  if (l.bits == 16) {
    samples.wide.assign(count, 0);
  } else {
    samples.narrow.assign(count, 0);
  }
  // Twice the packed image size plus the slack. The doubling leaves room for the padding of edge
  // tiles, and the slack keeps small images with large tiles decodable.
  std::uint64_t budget =
      2 * ceilDiv(l.width * l.height * l.samples * l.bits, 8) + DECODE_BUDGET_SLACK;
  std::vector<std::uint8_t> tile;
  for (std::uint64_t plane = 0; plane < l.planes; ++plane) {
    for (std::uint64_t down = 0; down < l.down; ++down) {
      for (std::uint64_t across = 0; across < l.across; ++across) {
        // Offsets are listed row by row within a plane, one plane after another.
        const std::uint64_t index = plane * l.across * l.down + down * l.across + across;
        if (!l.offsets || index >= l.offsets->size()) continue;
        const std::uint64_t offset = whole((*l.offsets)[index]);
        if (offset >= data.size()) continue;
        std::uint64_t byteCount;
        if (l.byteCounts && index < l.byteCounts->size()) {
          byteCount = whole((*l.byteCounts)[index]);
        } else {
          // Without a byte count, uncompressed data has a known size; compressed data gets the
          // rest of the file, as the decompressors stop once the tile is full.
          byteCount = l.compression == 1 ? l.tileBytes : data.size() - offset;
        }
        byteCount = std::min(byteCount, data.size() - offset);
        // Tested before the subtraction, since an unsigned budget would wrap around instead of
        // going negative.
        if (l.tileBytes > budget)
          throw TiffError("TIFF strips or tiles are too large for the image.");
        budget -= l.tileBytes;
        // The buffer is reused, so zeroing it keeps pixels of the previous tile out of one whose
        // data ends early.
        tile.assign(static_cast<std::size_t>(l.tileBytes), 0);
        decompress(
            l, data.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(byteCount)),
            tile);
        if (l.fillOrder == 2 && l.compression == 1) {
          for (std::uint8_t& byte : tile)
            byte = reverseBits(byte);
        }
        if (l.predictor == 2) undoPredictor(l, tile, dir.littleEndian);
        placeTile(l, tile, plane, across * l.tileWidth, down * l.tileHeight, dir.littleEndian,
                  samples);
      }
    }
  }
  return samples;
}

// The first switch settles how many colour channels are needed and rejects what cannot be
// converted, so the pixel loop can index samples and colour map without further tests. A new
// photometric case needs an entry in both switches.
DecodedImage toRgba(const Layout& l, const Directory& dir, const Samples& samples) {
  std::size_t channels = 1;
  switch (l.photometric) {
    case 0:
    case 1:
      break;
    case 3: {
      const std::vector<double>* map = dir.values(COLOR_MAP);
      // The map holds all reds, then all greens, then all blues: 768 values for 8 bits, with the
      // green of entry 5 at 256 + 5.
      if (!map || map->size() < 3 * (1ull << l.bits))
        throw TiffError("Palette TIFF has no colour map.");
      break;
    }
    case 2:
      channels = 3;
      break;
    case 6: {
      const std::vector<double>* sub = dir.values(YCBCR_SUBSAMPLING);
      // A missing tag means 2 by 2 subsampling, the TIFF default, so such a file is refused too.
      const double horizontal = sub && !sub->empty() ? (*sub)[0] : 2;
      const double vertical = sub && sub->size() > 1 ? (*sub)[1] : 2;
      if (horizontal != 1 || vertical != 1)
        throw TiffError("Subsampled YCbCr TIFF is not supported.");
      channels = 3;
      break;
    }
    case 5:
      if (dir.first(INK_SET, 1) != 1 && l.samples < 4)
        throw TiffError("Separated TIFF with non-CMYK inks is not supported.");
      channels = 4;
      break;
    default:
      throw TiffError("TIFF photometric interpretation " + std::to_string(l.photometric) +
                      " is not supported.");
  }
  if (l.samples < channels) throw TiffError("TIFF has too few samples for its colour space.");
  const double extra = dir.first(EXTRA_SAMPLES, 0);
  // 1 marks colours already multiplied by alpha, 2 independent alpha. The alpha sample directly
  // follows the colour channels.
  const bool hasAlpha = l.samples > channels && (extra == 1 || extra == 2);
  const bool associated = hasAlpha && extra == 1;

  const unsigned maxValue = (1u << l.bits) - 1;
  // Scales to 0..255 with rounding: a 2-bit 1 becomes 85, and a 16-bit 65535 becomes 65663 / 257 =
  // 255.
  const auto to8 = [&](unsigned v) -> unsigned {
    if (l.bits == 8) return v;
    if (l.bits == 16) return (v + 128) / 257;
    return static_cast<unsigned>(std::lround(v * 255.0 / maxValue));
  };
  const auto clamp8 = [](double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
  };
  const std::vector<double>* map = dir.values(COLOR_MAP);
  const std::size_t mapSize = std::size_t{1} << l.bits;

  DecodedImage image;
  image.width = static_cast<std::uint32_t>(l.width);
  image.height = static_cast<std::uint32_t>(l.height);
  const std::size_t pixels = static_cast<std::size_t>(l.width * l.height);
  image.data.resize(pixels * 4);
  for (std::size_t p = 0; p < pixels; ++p) {
    const std::size_t base = p * l.samples;
    std::uint8_t* out = image.data.data() + p * 4;
    switch (l.photometric) {
      case 0:
        out[0] = out[1] = out[2] = static_cast<std::uint8_t>(255 - to8(samples.at(base)));
        break;
      case 1:
        out[0] = out[1] = out[2] = static_cast<std::uint8_t>(to8(samples.at(base)));
        break;
      case 3: {
        const std::size_t index = samples.at(base);
        for (int c = 0; c < 3; ++c)
          out[c] = static_cast<std::uint8_t>(whole((*map)[c * mapSize + index]) >> 8);
        break;
      }
      case 2:
        for (int c = 0; c < 3; ++c)
          out[c] = static_cast<std::uint8_t>(to8(samples.at(base + c)));
        break;
      case 6: {
        const double y = to8(samples.at(base));
        // Chroma is centred on 128. The results can leave the byte range, hence clamp8: y 255 with
        // cr 127 gives about 433 for red, stored as 255.
        const double cb = to8(samples.at(base + 1)) - 128.0;
        const double cr = to8(samples.at(base + 2)) - 128.0;
        out[0] = clamp8(y + 1.402 * cr);
        out[1] = clamp8(y - 0.344136 * cb - 0.714136 * cr);
        out[2] = clamp8(y + 1.772 * cb);
        break;
      }
      default: {
        // Ink 255 is full coverage, so each colour is the product of what ink and black let
        // through. No cyan with black 55 gives (255 * 200 + 127) / 255 = 200; the 127 rounds to
        // nearest.
        const unsigned k = to8(samples.at(base + 3));
        for (int c = 0; c < 3; ++c)
          out[c] = static_cast<std::uint8_t>(((255 - to8(samples.at(base + c))) * (255 - k) + 127) /
                                             255);
        break;
      }
    }
    unsigned alpha = 255;
    if (hasAlpha) alpha = to8(samples.at(base + channels));
    out[3] = static_cast<std::uint8_t>(alpha);
    // Divides out the alpha: 64 at alpha 128 becomes 128. Alpha 0 would divide by zero and 255
    // changes nothing. The cap handles colours larger than their alpha.
    if (associated && alpha > 0 && alpha < 255) {
      for (int c = 0; c < 3; ++c)
        out[c] =
            static_cast<std::uint8_t>(std::min<long>(255, std::lround(out[c] * 255.0 / alpha)));
    }
  }
  return image;
}

}  // namespace

// `directory` has to stay alive until toRgba returns, because `layout` points into it.
DecodedImage decodeTiff(std::span<const std::uint8_t> data) {
  const Directory directory = tiff::readDirectory(data);
  const Layout layout = checkLayout(directory);
  const Samples samples = readSamples(layout, directory, data);
  return toRgba(layout, directory, samples);
}

}  // namespace brisle::import
