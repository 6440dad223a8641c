#pragma once

#include <cstdint>
#include <vector>

namespace brisle::import {

// A picture decoded to 8-bit RGBA: `data` holds width × height pixels, rows
// top to bottom, bytes R, G, B, A, alpha not premultiplied.
struct DecodedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> data;
};

// The most pixels (width × height) the BMP, GIF and TIFF decoders accept;
// checked before any pixel buffer is allocated.
inline constexpr std::uint64_t MAX_PICTURE_PIXELS = 100'000'000;

// Pictures are measured at this resolution when their file gives none, or
// one outside 10 to 10,000 dots per inch.
inline constexpr double DEFAULT_DPI = 96;

}  // namespace brisle::import
