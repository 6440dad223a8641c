#pragma once

// Identifies a picture file and measures it from its header alone; nothing
// is decoded.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace brisle::import {

struct SniffResult {
  // "image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp" or
  // "image/tiff".
  std::string mime;
  std::uint32_t pixelWidth = 0;  // both above 0
  std::uint32_t pixelHeight = 0;
  std::optional<double> dpi;       // rounded to 2 decimals
  std::optional<int> orientation;  // the EXIF orientation when it is not 1
};

// Nothing for fewer than 12 bytes, an unknown signature, a header that ends
// early, or a size that is not above 0.
std::optional<SniffResult> sniffImage(std::span<const std::uint8_t> bytes);

}  // namespace brisle::import
