#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "brisle/import/images/decoded_image.h"

namespace brisle::import {

// Uncompressed and bit-field BMP files of 1 to 32 bits per pixel. Nothing
// for anything else (run-length compression included) and for damaged
// files; never throws.
std::optional<DecodedImage> decodeBmp(std::span<const std::uint8_t> bytes);

}  // namespace brisle::import
