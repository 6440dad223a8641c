#pragma once

// Device-independent bitmaps (DIBs) as metafiles and Publisher files store
// them: a BITMAPINFO header with its colour table, then the pixel rows.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "brisle/import/images/decoded_image.h"

namespace brisle::import {

struct SplitDib {
  std::vector<std::uint8_t> bmi;   // header, masks and colour table
  std::vector<std::uint8_t> bits;  // the pixel rows
};

// Splits a packed DIB. Nothing for palette-index colour usage (1), for a
// colour table of more than 65,536 entries, or when the header and table
// run past the data.
std::optional<SplitDib> splitDib(std::span<const std::uint8_t> dib, std::uint32_t colorUsage = 0);

struct DecodedDib {
  // JPEG and PNG DIBs carry their file as the bits; they pass through.
  std::vector<std::uint8_t> passthrough;
  std::string passthroughMime;  // "image/jpeg" or "image/png"; empty otherwise
  DecodedImage img;
  // For 32-bit uncompressed DIBs: the fourth byte of every pixel, in the
  // row order of `img`.
  std::optional<std::vector<std::uint8_t>> alpha;
  bool bottomUp = false;  // how the rows were stored
};

// Nothing when the bitmap cannot be decoded.
std::optional<DecodedDib> decodeDib(std::span<const std::uint8_t> bmi,
                                    std::span<const std::uint8_t> bits);

}  // namespace brisle::import
