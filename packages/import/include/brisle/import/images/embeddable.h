#pragma once

// Conversion of pictures into what the PDF exporter can embed directly:
// PNG and JPEG stay as they are; GIF, BMP and TIFF are decoded here and
// written as PNG; anything else goes through the platform's decoder.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brisle::import {

struct EmbeddablePicture {
  std::vector<std::uint8_t> bytes;
  std::string mime;
  // Set when the picture could not be converted and keeps its own bytes.
  std::optional<std::string> warning;
};

EmbeddablePicture toEmbeddable(std::span<const std::uint8_t> bytes, std::string_view mime,
                               std::optional<double> dpi = std::nullopt);

}  // namespace brisle::import
