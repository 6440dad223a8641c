#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

#include "brisle/import/images/decoded_image.h"

namespace brisle::import {

// Why a TIFF file could not be decoded; the message is written for the user.
class TiffError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  static constexpr std::string_view name() { return "TiffError"; }
};

// The first image of a baseline TIFF file (strips or tiles; none, PackBits,
// LZW or Deflate compression; 1 to 16 bits per sample; grey, palette, RGB,
// YCbCr and CMYK). Throws TiffError.
DecodedImage decodeTiff(std::span<const std::uint8_t> bytes);

}  // namespace brisle::import
