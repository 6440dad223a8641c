/*
 * Handles device-independent bitmaps as they occur in metafiles. One function cuts a single block
 * into header with colour table and pixel bits; the other takes those two parts, puts a 14-byte
 * BMP file header before them and hands the result to decodeBmp. JPEG and PNG payloads skip
 * decoding and come back as bytes with their MIME type. For uncompressed 32-bit pixels the fourth
 * byte is also collected into a separate alpha plane.
 */
#include "brisle/import/metafile/dib.h"

#include "brisle/import/images/bmp_decoder.h"
#include "images/byte_reader.h"

namespace brisle::import {
namespace {

using namespace bytes;

constexpr std::uint64_t MAX_DIB_COLORS = 65'536;

}  // namespace

std::optional<SplitDib> splitDib(std::span<const std::uint8_t> dib, std::uint32_t colorUsage) {
  if (colorUsage == 1 || !fits(dib, 0, 4)) return std::nullopt;
  const std::uint32_t headerSize = u32Or0(dib, 0);
  std::uint64_t tableSize = 0;
  if (headerSize == 12) {
    if (!fits(dib, 0, 12)) return std::nullopt;
    const std::uint16_t bits = u16Or0(dib, 10);
    // Core headers use three bytes per colour: 8 bits give 3 << 8 = 768 bytes.
    if (bits <= 8) tableSize = 3ull << bits;
  } else if (headerSize >= 40 && headerSize <= dib.size()) {
    const std::uint16_t bits = u16Or0(dib, 14);
    const std::uint32_t compression = u32Or0(dib, 16);
    const std::uint32_t colorsUsed = u32Or0(dib, 32);
    // A count of zero means the full palette: 4 bits give 16 colours and 64 bytes of table. Above
    // 8 bits there is no table unless a count is given.
    const std::uint64_t colors = colorsUsed != 0 ? colorsUsed : (bits <= 8 ? 1ull << bits : 0);
    if (colors > MAX_DIB_COLORS) return std::nullopt;
    tableSize = colors * 4;
    // After a 40-byte header the colour masks follow as three or four 32-bit values; larger
    // headers hold them inside headerSize.
    if (headerSize == 40 && compression == 3) tableSize += 12;
    if (headerSize == 40 && compression == 6) tableSize += 16;
  } else {
    return std::nullopt;
  }
  const std::uint64_t bmiSize = headerSize + tableSize;
  if (bmiSize > dib.size()) return std::nullopt;
  SplitDib split;
  split.bmi.assign(dib.begin(), dib.begin() + static_cast<std::ptrdiff_t>(bmiSize));
  split.bits.assign(dib.begin() + static_cast<std::ptrdiff_t>(bmiSize), dib.end());
  return split;
}

std::optional<DecodedDib> decodeDib(std::span<const std::uint8_t> bmi,
                                    std::span<const std::uint8_t> bits) {
  if (!fits(bmi, 0, 12)) return std::nullopt;
  const std::uint32_t headerSize = u32Or0(bmi, 0);
  const bool coreHeader = headerSize == 12;
  const std::uint32_t compression = coreHeader ? 0 : u32Or0(bmi, 16);
  DecodedDib result;
  if (compression == 4 || compression == 5) {
    result.passthrough.assign(bits.begin(), bits.end());
    result.passthroughMime = compression == 4 ? "image/jpeg" : "image/png";
    return result;
  }
  const std::uint16_t bitCount = coreHeader ? u16Or0(bmi, 10) : u16Or0(bmi, 14);
  const std::int32_t height = coreHeader ? i16Or0(bmi, 6) : i32Or0(bmi, 8);
  result.bottomUp = coreHeader || height > 0;

  // A BMP file is a file header followed by exactly these two parts.
  std::vector<std::uint8_t> file = {'B', 'M'};
  const auto putLe32 = [&file](std::uint64_t value) {
    for (int shift = 0; shift < 32; shift += 8)
      file.push_back(static_cast<std::uint8_t>(value >> shift));
  };
  putLe32(14 + bmi.size() + bits.size());
  putLe32(0);
  putLe32(14 + bmi.size());
  file.insert(file.end(), bmi.begin(), bmi.end());
  file.insert(file.end(), bits.begin(), bits.end());
  std::optional<DecodedImage> image = decodeBmp(file);
  if (!image) return std::nullopt;
  result.img = std::move(*image);

  if (bitCount == 32 && compression == 0) {
    const std::size_t width = result.img.width;
    const std::size_t rows = result.img.height;
    std::vector<std::uint8_t> alpha(width * rows, 0);
    for (std::size_t y = 0; y < rows; ++y) {
      // The alpha plane has its top row first: with 3 bottom-up rows, y = 0 reads stored row 2.
      // Rows of 32-bit pixels need no padding.
      const std::size_t stored = result.bottomUp ? rows - 1 - y : y;
      for (std::size_t x = 0; x < width; ++x)
        alpha[y * width + x] = u8Or0(bits, (stored * width + x) * 4 + 3);
    }
    result.alpha = std::move(alpha);
  }
  return result;
}

}  // namespace brisle::import
