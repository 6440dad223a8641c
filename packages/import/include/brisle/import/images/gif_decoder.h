#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "brisle/import/images/decoded_image.h"

namespace brisle::import {

// The first frame of a GIF file on its logical screen; pixels outside the
// frame and transparent pixels are (0, 0, 0, 0). Nothing for damaged files
// and files without a colour table; never throws.
std::optional<DecodedImage> decodeGif(std::span<const std::uint8_t> bytes);

}  // namespace brisle::import
