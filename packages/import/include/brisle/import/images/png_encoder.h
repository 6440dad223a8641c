#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "brisle/import/images/decoded_image.h"

namespace brisle::import {

// An 8-bit PNG: RGB when every pixel is opaque, else RGBA, with a pHYs chunk
// when a dpi above 0 is given.
std::vector<std::uint8_t> encodePng(const DecodedImage& image,
                                    std::optional<double> dpi = std::nullopt);

}  // namespace brisle::import
