#pragma once

// What PDF needs to know about a JPEG file it passes through unchanged: the
// frame size, components and precision, and whether an Adobe application
// wrote it (Adobe CMYK JPEGs store inverted inks).

#include <cstdint>
#include <span>

#include "brisle/export/image_format_error.h"

namespace brisle::exporter {

struct JpegInfo {
  int width = 0;
  int height = 0;
  int components = 0;
  int bitsPerComponent = 8;
  bool adobeInverted = false;  // Adobe segment and four components
  bool progressive = false;
};

// The first three bytes are FF D8 FF.
bool isJpeg(std::span<const std::uint8_t> bytes);

// Throws ImageFormatError "Not a JPEG file" or "JPEG: no SOF marker found".
JpegInfo parseJpeg(std::span<const std::uint8_t> bytes);

}  // namespace brisle::exporter
