// BMP decoding for the uncompressed and bit-field variants. The whole
// geometry (row stride × rows against the file length) is checked before
// the pixel buffer is allocated, so a tiny file cannot claim a huge picture.

#include "brisle/import/images/bmp_decoder.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "images/byte_reader.h"

namespace brisle::import {
namespace {

using namespace bytes;

// One colour component of a 16- or 32-bit pixel. `shift` is the number of zero bits below the mask
// and `maximum` the largest value the shifted mask can hold: 0x7C00 gives 10 and 31. A zero mask
// stands for an absent channel.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  double maximum = 0;

  explicit Channel(std::uint32_t channelMask = 0) : mask(channelMask) {
    // Without this return the loop below would never find a set bit.
    if (mask == 0) return;
    while (((mask >> shift) & 1u) == 0)
      ++shift;
    maximum = static_cast<double>(mask >> shift);
  }
  std::uint8_t scale(std::uint32_t pixel) const {
    if (mask == 0) return 0;
    const double value = static_cast<double>((pixel & mask) >> shift);
    // Stretches the channel's range to 0 to 255 with rounding: 16 out of 31 becomes 132. A nonzero
    // mask has a `maximum` of at least 1, so the division is defined.
    return static_cast<std::uint8_t>(std::lround(value * 255 / maximum));
  }
};

struct PaletteColor {
  std::uint8_t r = 0, g = 0, b = 0;
};

// The header is read with the checked readers, which throw ShortRead on a truncated file, so this
// has to be called through decodeBmp.
std::optional<DecodedImage> decode(ByteSpan data) {
  if (!matches(data, 0, "BM")) return std::nullopt;
  const std::uint32_t pixelOffset = u32le(data, 10);
  const std::uint32_t headerSize = u32le(data, 14);
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint16_t bits = 0;
  std::uint32_t compression = 0;
  std::uint32_t colorsUsed = 0;
  // The 12-byte header stores 16-bit dimensions and has no compression or colour count fields;
  // those stay zero.
  if (headerSize == 12) {
    width = u16le(data, 18);
    height = i16le(data, 20);
    bits = u16le(data, 24);
  } else {
    width = i32le(data, 18);
    height = i32le(data, 22);
    bits = u16le(data, 28);
    compression = u32le(data, 30);
    colorsUsed = u32le(data, 46);
  }
  // A negative height marks rows stored from top to bottom; otherwise the bottom row comes first.
  const bool topDown = height < 0;
  const std::int64_t rows = std::llabs(height);
  if (width <= 0 || rows <= 0) return std::nullopt;
  // Both factors fit in 32 bits, so the 64-bit product cannot overflow before it is compared.
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(rows) > MAX_PICTURE_PIXELS)
    return std::nullopt;
  if (compression != 0 && compression != 3 && compression != 6) return std::nullopt;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return std::nullopt;

  Channel red, green, blue, alpha;
  if (compression == 3 || compression == 6) {
    // Headers of 52 bytes or more contain the masks at offset 54; shorter ones are followed by
    // them. For a 40-byte header both come to 54.
    const std::uint64_t masks = headerSize >= 52 ? 54 : 14ull + headerSize;
    red = Channel(u32le(data, masks));
    green = Channel(u32le(data, masks + 4));
    blue = Channel(u32le(data, masks + 8));
    if (headerSize >= 56 || compression == 6) alpha = Channel(u32le(data, masks + 12));
  } else if (bits == 16) {
    // Default layout with five bits per channel; the top bit of the pixel is ignored.
    red = Channel(0x7C00);
    green = Channel(0x03E0);
    blue = Channel(0x001F);
  } else if (bits == 32) {
    red = Channel(0xFF0000);
    green = Channel(0xFF00);
    blue = Channel(0xFF);
    if (headerSize >= 56) alpha = Channel(u32le(data, 66));
  }

  std::vector<PaletteColor> palette;
  if (bits <= 8) {
    const std::uint64_t entrySize = headerSize == 12 ? 3 : 4;
    const std::uint64_t start = 14ull + headerSize;
    std::uint64_t entries = colorsUsed != 0 ? colorsUsed : (1ull << bits);
    // A pixel of this depth cannot address more entries than this, so a larger count in the header
    // is cut down.
    entries = std::min<std::uint64_t>(entries, 1ull << bits);
    for (std::uint64_t i = 0; i < entries && fits(data, start + i * entrySize, 3); ++i) {
      const std::uint64_t at = start + i * entrySize;
      // Entries are stored blue, green, red. The loop ends quietly when the file does, and indexes
      // beyond the entries read come out black.
      palette.push_back({data[at + 2], data[at + 1], data[at]});
    }
  }

  // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits need 15 bytes and take up 16.
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
  // Tolerates up to four missing bytes at the end of the file. The pixel loop therefore uses the
  // `...Or0` readers, which supply zeros there.
  if (pixelOffset + stride * static_cast<std::uint64_t>(rows) > data.size() + 4ull)
    return std::nullopt;

  DecodedImage image;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(rows);
  image.data.resize(static_cast<std::size_t>(width * rows * 4));
  for (std::int64_t row = 0; row < rows; ++row) {
    const std::uint64_t rowStart = pixelOffset + stride * static_cast<std::uint64_t>(row);
    // Output is always top to bottom, so in a bottom-up file of 10 rows the first stored row goes
    // to row 9.
    const std::int64_t targetRow = topDown ? row : rows - 1 - row;
    std::uint8_t* out = image.data.data() + targetRow * width * 4;
    for (std::int64_t x = 0; x < width; ++x, out += 4) {
      if (bits <= 8) {
        const std::uint64_t bit = static_cast<std::uint64_t>(x) * bits;
        const std::uint8_t byte = u8Or0(data, rowStart + bit / 8);
        // The leftmost pixel sits in the highest bits of a byte. At 4 bits, pixel 0 shifts by 4
        // and pixel 1 by 0; at 1 bit, pixel 10 is in the second byte and shifts by 5.
        const unsigned index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        const PaletteColor color = index < palette.size() ? palette[index] : PaletteColor{};
        out[0] = color.r;
        out[1] = color.g;
        out[2] = color.b;
        out[3] = 255;
      } else if (bits == 24) {
        const std::uint64_t at = rowStart + static_cast<std::uint64_t>(x) * 3;
        out[0] = u8Or0(data, at + 2);
        out[1] = u8Or0(data, at + 1);
        out[2] = u8Or0(data, at);
        out[3] = 255;
      } else {
        const std::uint32_t pixel =
            bits == 16 ? u16Or0(data, rowStart + static_cast<std::uint64_t>(x) * 2)
                       : u32Or0(data, rowStart + static_cast<std::uint64_t>(x) * 4);
        out[0] = red.scale(pixel);
        out[1] = green.scale(pixel);
        out[2] = blue.scale(pixel);
        out[3] = alpha.mask != 0 ? alpha.scale(pixel) : 255;
      }
    }
  }

  // Many writers leave the alpha channel of 32-bit pictures zero; such a
  // picture is meant to be opaque, not invisible.
  if (bits == 32 && alpha.mask != 0) {
    // One nonzero alpha value is enough to keep the channel as stored; only a picture that is
    // transparent throughout is made opaque.
    bool allTransparent = true;
    for (std::size_t i = 3; i < image.data.size() && allTransparent; i += 4)
      allTransparent = image.data[i] == 0;
    if (allTransparent) {
      for (std::size_t i = 3; i < image.data.size(); i += 4)
        image.data[i] = 255;
    }
  }
  return image;
}

}  // namespace

// Turns a truncated header into the same empty result as an unsupported format, so ShortRead does
// not reach callers. Other exceptions, such as a failed allocation, pass through.
std::optional<DecodedImage> decodeBmp(std::span<const std::uint8_t> data) {
  try {
    return decode(data);
  } catch (const ShortRead&) {
    return std::nullopt;
  }
}

}  // namespace brisle::import
