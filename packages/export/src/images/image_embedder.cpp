/*
 * Turns image files into PDF image XObjects and reuses the ones already written. A lookup goes
 * first by asset ID, then by content hash, and only then is the file parsed and a stream added to
 * the writer. JPEG data is passed through unchanged, while PNG data is decoded to raw samples with
 * an optional soft mask. Parse errors become warnings and an empty result.
 */
#include "brisle/export/image_embedding.h"

#include "brisle/export/hash128.h"
#include "brisle/export/jpeg_info.h"
#include "brisle/export/png_decode.h"

namespace brisle::exporter {

// The length is part of the key, so two files share it only when both hash and size agree.
std::string imageContentKey(std::span<const std::uint8_t> bytes) {
  return toHex(hash128(bytes)) + ":" + std::to_string(bytes.size());
}

std::optional<EmbeddedImage> ImageEmbedder::get(std::string_view assetId,
                                                std::span<const std::uint8_t> bytes) {
  if (const auto found = byAsset_.find(assetId); found != byAsset_.end()) return found->second;
  std::optional<EmbeddedImage> image;
  try {
    image = embed(bytes);
  } catch (const std::exception& error) {
    warnings_.push_back("Image " + std::string(assetId) + ": " + error.what());
  }
  // Failures are stored too, so a broken image is tried and warned about once per asset ID. Later
  // calls with this ID ignore their bytes.
  byAsset_.emplace(std::string(assetId), image);
  return image;
}

std::optional<EmbeddedImage> ImageEmbedder::embed(std::span<const std::uint8_t> bytes) {
  const std::string key = imageContentKey(bytes);
  if (const auto found = byHash_.find(key); found != byHash_.end()) return found->second;
  EmbeddedImage image;
  if (isJpeg(bytes)) {
    image = embedJpeg(bytes);
  } else if (isPng(bytes)) {
    image = embedPng(bytes);
  } else {
    // An unknown format gives an empty result without a warning.
    return std::nullopt;
  }
  // Reached only on success: a parse error leaves no entry, so another asset with the same bytes
  // is parsed again and gets its own warning.
  byHash_.emplace(key, image);
  return image;
}

EmbeddedImage ImageEmbedder::embedJpeg(std::span<const std::uint8_t> bytes) {
  const JpegInfo info = parseJpeg(bytes);
  const char* colorSpace = info.components == 1   ? "DeviceGray"
                           : info.components == 4 ? "DeviceCMYK"
                                                  : "DeviceRGB";
  PdfDict dict{
      {"Type", name("XObject")},
      {"Subtype", name("Image")},
      {"Width", info.width},
      {"Height", info.height},
      {"ColorSpace", name(colorSpace)},
      {"BitsPerComponent", info.bitsPerComponent},
      {"Filter", name("DCTDecode")},
  };
  // Adobe applications store CMYK JPEGs with inverted inks.
  if (info.adobeInverted) dict.set("Decode", PdfArray{1, 0, 1, 0, 1, 0, 1, 0});
  return {writer_.addStream(std::move(dict), bytes), info.width, info.height};
}

EmbeddedImage ImageEmbedder::embedPng(std::span<const std::uint8_t> bytes) {
  const DecodedPng png = decodePng(bytes);
  std::optional<PdfRef> mask;
  // The mask must be written first because the image dictionary refers to it.
  if (png.alpha) {
    mask = writer_.addStream(
        PdfDict{
            {"Type", name("XObject")},
            {"Subtype", name("Image")},
            {"Width", png.width},
            {"Height", png.height},
            {"ColorSpace", name("DeviceGray")},
            {"BitsPerComponent", 8},
        },
        std::span<const std::uint8_t>(*png.alpha));
  }
  PdfDict dict{
      {"Type", name("XObject")},
      {"Subtype", name("Image")},
      {"Width", png.width},
      {"Height", png.height},
      {"ColorSpace", name(png.channels == 1 ? "DeviceGray" : "DeviceRGB")},
      {"BitsPerComponent", 8},
  };
  if (mask) dict.set("SMask", *mask);
  return {writer_.addStream(std::move(dict), std::span<const std::uint8_t>(png.pixels)), png.width,
          png.height};
}

}  // namespace brisle::exporter
