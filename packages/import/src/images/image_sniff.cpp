// Picture identification from headers. Every read is bounds-checked and a
// short read anywhere means "not a picture", so the walk over PNG chunks or
// JPEG markers can stop at the first size it learns.

#include "brisle/import/images/image_sniff.h"

#include <cmath>
#include <cstdlib>

#include "images/byte_reader.h"

namespace brisle::import {
namespace {

using namespace bytes;

// For instance 2835 pixels per metre is 72.009 dpi and becomes 72.01.
double roundTo2(double value) {
  return std::round(value * 100) / 100;
}

struct TiffFields {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<int> orientation;
  std::optional<double> dpi;
};

// A directory value of type short (3) or long (4), stored in place.
std::uint32_t inlineValue(ByteSpan data, std::uint64_t entry, bool little) {
  // A short fills the first two bytes of the four-byte field. Read as a long in big-endian order,
  // 100 would come out as 6553600.
  const std::uint16_t type = u16(data, entry + 2, little);
  return type == 3 ? u16(data, entry + 8, little) : u32(data, entry + 8, little);
}

// The first directory of a TIFF header at `base` (a TIFF file, or the
// payload of an EXIF segment, whose offsets count from its own start).
TiffFields readTiffFields(ByteSpan data, std::uint64_t base) {
  const bool little = matches(data, base, "II");
  TiffFields fields;
  const std::uint64_t directory = base + u32(data, base + 4, little);
  const std::uint16_t count = u16(data, directory, little);
  // Inches apply when the directory has no unit entry.
  int unit = 2;
  std::optional<double> resolution;
  for (std::uint16_t i = 0; i < count; ++i) {
    // Entries of 12 bytes follow the two-byte count.
    const std::uint64_t entry = directory + 2 + 12ull * i;
    switch (u16(data, entry, little)) {
      case 256:
        fields.width = inlineValue(data, entry, little);
        break;
      case 257:
        fields.height = inlineValue(data, entry, little);
        break;
      case 274:
        fields.orientation = static_cast<int>(inlineValue(data, entry, little));
        break;
      case 296:
        unit = static_cast<int>(inlineValue(data, entry, little));
        break;
      case 282: {
        // A rational does not fit in the entry, which holds its offset instead, counted from base.
        const std::uint64_t at = base + u32(data, entry + 8, little);
        const std::uint32_t numerator = u32(data, at, little);
        const std::uint32_t denominator = u32(data, at + 4, little);
        // Zero stands for unusable here and is dropped by the check after the loop.
        resolution = denominator == 0 ? 0.0 : static_cast<double>(numerator) / denominator;
        break;
      }
      default:
        break;
    }
  }
  // Evaluated after the loop because the unit (296) is sorted behind the resolution (282). 118 per
  // centimetre becomes 299.72 dpi; unit 1 names no physical size and leaves dpi unset.
  if (resolution && *resolution > 0) {
    if (unit == 3) fields.dpi = *resolution * 2.54;
    if (unit == 2) fields.dpi = *resolution;
  }
  return fields;
}

// The size sits at fixed offsets in the leading IHDR chunk. The walk over the chunks serves only
// to find pHYs, which has to precede the pixel data, so it stops at IDAT.
std::optional<SniffResult> sniffPng(ByteSpan data) {
  if (data.size() < 24 || !matches(data, 12, "IHDR")) return std::nullopt;
  SniffResult result{"image/png", u32be(data, 16), u32be(data, 20), {}, {}};
  std::uint64_t offset = 8;
  while (true) {
    const std::uint32_t length = u32be(data, offset);
    if (matches(data, offset + 4, "IDAT") || matches(data, offset + 4, "IEND")) break;
    require(data, offset + 4, 4);
    if (matches(data, offset + 4, "pHYs") && length >= 9) {
      const std::uint32_t perMetre = u32be(data, offset + 8);
      // Unit 1 is the metre; other values give just an aspect ratio. 11811 per metre is 299.9994
      // dpi, rounded to 300 in sniffImage.
      if (u8(data, offset + 16) == 1 && perMetre > 0) result.dpi = perMetre * 0.0254;
    }
    // The length counts the body alone; length field, type and CRC add 12 bytes.
    offset += 12ull + length;
  }
  return result;
}

// Walks the segments up to the frame header, which holds the size. Density and orientation are
// gathered on the way, so they count only when their segments come before it.
std::optional<SniffResult> sniffJpeg(ByteSpan data) {
  std::optional<double> jfifDpi;
  std::optional<double> exifDpi;
  std::optional<int> orientation;
  std::uint64_t offset = 2;
  while (offset < data.size()) {
    if (data[offset] != 0xFF) {
      ++offset;
      continue;
    }
    const std::uint8_t marker = u8(data, offset + 1);
    if (marker == 0xFF) {
      ++offset;
      continue;
    }
    // These markers stand alone, with no length field to skip by.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      offset += 2;
      continue;
    }
    // Image end or scan data before a frame header leaves the size unknown.
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
    const std::uint16_t length = u16be(data, offset + 2);
    const std::uint64_t segment = offset + 4;
    if (marker == 0xE0 && matches(data, segment, "JFIF") && u8(data, segment + 4) == 0) {
      const std::uint8_t units = u8(data, segment + 7);
      const std::uint16_t density = u16be(data, segment + 8);
      if (units == 1) jfifDpi = density;
      if (units == 2) jfifDpi = density * 2.54;
    } else if (marker == 0xE1 && matches(data, segment, "Exif") && u8(data, segment + 4) == 0 &&
               u8(data, segment + 5) == 0) {
      const TiffFields fields = readTiffFields(data, segment + 6);
      exifDpi = fields.dpi;
      orientation = fields.orientation;
    } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
               marker != 0xCC) {
      // The frame header stores a precision byte, then the height before the width. C4, C8 and CC
      // lie in the same range but are not frame headers.
      SniffResult result{"image/jpeg", u16be(data, segment + 3), u16be(data, segment + 1), {}, {}};
      // A JFIF density wins; the EXIF one steps in when it is missing or zero.
      result.dpi = jfifDpi && *jfifDpi > 0 ? jfifDpi : exifDpi;
      result.orientation = orientation;
      return result;
    }
    // The stored length includes its own two bytes but not the marker.
    offset += 2ull + length;
  }
  return std::nullopt;
}

std::optional<SniffResult> sniffWebp(ByteSpan data) {
  if (matches(data, 12, "VP8 ")) {
    if (u8(data, 23) != 0x9D || u8(data, 24) != 0x01 || u8(data, 25) != 0x2A) return std::nullopt;
    // The upper two bits of each field are a scaling hint, so only 14 bits are the size.
    return SniffResult{"image/webp", u16le(data, 26) & 0x3FFFu, u16le(data, 28) & 0x3FFFu, {}, {}};
  }
  if (matches(data, 12, "VP8L")) {
    if (u8(data, 20) != 0x2F) return std::nullopt;
    const std::uint32_t bits = u32le(data, 21);
    // Both sizes are 14 bits wide and stored minus one: a width of 640 is stored as 639.
    return SniffResult{"image/webp", (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1, {}, {}};
  }
  if (matches(data, 12, "VP8X")) {
    const auto u24 = [&](std::uint64_t at) {
      return static_cast<std::uint32_t>(u8(data, at) | (u8(data, at + 1) << 8) |
                                        (u8(data, at + 2) << 16));
    };
    // The canvas sizes, also stored minus one, follow the flags byte and three reserved bytes.
    return SniffResult{"image/webp", u24(24) + 1, u24(27) + 1, {}, {}};
  }
  return std::nullopt;
}

std::optional<SniffResult> sniffBmp(ByteSpan data) {
  const std::uint32_t headerSize = u32le(data, 14);
  // The old 12-byte header has 16-bit sizes and no resolution.
  if (headerSize == 12) return SniffResult{"image/bmp", u16le(data, 18), u16le(data, 20), {}, {}};
  if (headerSize < 40 || data.size() < 46) return std::nullopt;
  // A negative height marks rows stored from the top down. Widening first keeps the lowest 32-bit
  // value from overflowing when negated.
  const auto magnitude = [](std::int32_t value) {
    return static_cast<std::uint32_t>(std::llabs(static_cast<long long>(value)));
  };
  SniffResult result{"image/bmp", magnitude(i32le(data, 18)), magnitude(i32le(data, 22)), {}, {}};
  const std::int32_t perMetre = i32le(data, 38);
  if (perMetre > 0) result.dpi = perMetre * 0.0254;
  return result;
}

std::optional<SniffResult> sniffTiff(ByteSpan data) {
  const TiffFields fields = readTiffFields(data, 0);
  SniffResult result{"image/tiff", fields.width, fields.height, fields.dpi, {}};
  return result;
}

std::optional<SniffResult> sniff(ByteSpan data) {
  // Twelve bytes cover the longest signature tested below, RIFF with WEBP at offset 8.
  if (data.size() < 12) return std::nullopt;
  if (data[0] == 0x89 && matches(data, 1, "PNG")) return sniffPng(data);
  if (data[0] == 0xFF && data[1] == 0xD8) return sniffJpeg(data);
  if (matches(data, 0, "GIF8"))
    return SniffResult{"image/gif", u16le(data, 6), u16le(data, 8), {}, {}};
  if (matches(data, 0, "RIFF") && matches(data, 8, "WEBP")) return sniffWebp(data);
  if (matches(data, 0, "BM")) return sniffBmp(data);
  if ((matches(data, 0, "II") && u16le(data, 2) == 42) ||
      (matches(data, 0, "MM") && u16be(data, 2) == 42))
    return sniffTiff(data);
  return std::nullopt;
}

}  // namespace

std::optional<SniffResult> sniffImage(std::span<const std::uint8_t> data) {
  std::optional<SniffResult> result;
  try {
    result = sniff(data);
  } catch (const ShortRead&) {
    return std::nullopt;
  }
  // A zero size counts as no picture, so callers may divide by either side.
  if (!result || result->pixelWidth == 0 || result->pixelHeight == 0) return std::nullopt;
  if (result->dpi) result->dpi = roundTo2(*result->dpi);
  // Orientation 1 is upright and is reported like none, so a value that remains means the picture
  // needs turning or mirroring.
  if (result->orientation == 1) result->orientation.reset();
  return result;
}

}  // namespace brisle::import
