/*
 * Turns picture bytes of a given MIME type into bytes for embedding. PNG and JPEG pass through
 * unchanged; GIF, BMP and TIFF go to the built-in decoders, and whatever is still undecoded goes
 * to the installed or platform decoder. Decoded pixels are re-encoded as PNG. If no decoder
 * succeeds, the original bytes come back with a warning.
 */
#include "brisle/import/images/embeddable.h"

#include "brisle/import/images/bmp_decoder.h"
#include "brisle/import/images/gif_decoder.h"
#include "brisle/import/images/picture_decoding.h"
#include "brisle/import/images/png_encoder.h"
#include "brisle/import/images/tiff_decoder.h"

namespace brisle::import {
namespace {

// Both warnings end with this sentence.
constexpr const char* PDF_SENTENCE = " PDF export may not be able to embed this image.";

}  // namespace

EmbeddablePicture toEmbeddable(std::span<const std::uint8_t> bytes, std::string_view mime,
                               std::optional<double> dpi) {
  const std::string type(mime);
  if (type == "image/png" || type == "image/jpeg") return {{bytes.begin(), bytes.end()}, type, {}};

  std::optional<DecodedImage> decoded;
  std::optional<std::string> failure;
  if (type == "image/gif") {
    decoded = decodeGif(bytes);
  } else if (type == "image/bmp") {
    decoded = decodeBmp(bytes);
  } else if (type == "image/tiff") {
    try {
      decoded = decodeTiff(bytes);
    } catch (const TiffError& error) {
      // Held back rather than returned: the platform decoder still gets its turn, and if it
      // succeeds the message is dropped.
      failure = error.what();
    }
  }
  if (decoded) return {encodePng(*decoded, dpi), "image/png", {}};
  // The canvas path writes no resolution, as the browser's encoder would not.
  if (canvasAvailable()) {
    decoded = pictureDecoder()->decode(bytes, type);
    if (decoded && decoded->width > 0 && decoded->height > 0)
      return {encodePng(*decoded), "image/png", {}};
  }

  EmbeddablePicture kept{{bytes.begin(), bytes.end()}, type, {}};
  if (failure) {
    kept.warning = *failure + PDF_SENTENCE;
  } else {
    kept.warning = type + " images could not be converted to PNG here;" + PDF_SENTENCE;
  }
  return kept;
}

}  // namespace brisle::import
