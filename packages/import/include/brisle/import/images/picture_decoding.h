#pragma once

// The picture-decoding seam: the platform's raster facilities, used for the
// formats this library does not decode itself (WebP, and whatever else the
// platform reads). Natively libwebp, libjpeg-turbo and libpng stand behind
// it; the WebAssembly build has no decoder until the browser side installs
// one over createImageBitmap.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "brisle/import/images/decoded_image.h"

namespace brisle::import {

class PictureDecoder {
 public:
  virtual ~PictureDecoder() = default;
  // The picture at its own size, or nothing when the platform cannot read
  // these bytes as `mime`.
  virtual std::optional<DecodedImage> decode(std::span<const std::uint8_t> bytes,
                                             std::string_view mime) = 0;
};

// The installed decoder, else the platform's own; null when there is none.
PictureDecoder* pictureDecoder();
// Installs a decoder (the caller keeps it alive); nullptr restores the
// platform's own.
void setPictureDecoder(PictureDecoder* decoder);

// Whether the platform can decode pictures into bitmaps and encode them
// again, i.e. whether a picture decoder is available.
bool canvasAvailable();

}  // namespace brisle::import
