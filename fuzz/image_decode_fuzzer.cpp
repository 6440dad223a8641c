// Untrusted picture bytes through the sniffer, the built-in decoders and
// the conversion for embedding (which also reaches the platform decoders).

#include <cstddef>
#include <cstdint>
#include <span>

#include "brisle/import/images/bmp_decoder.h"
#include "brisle/import/images/embeddable.h"
#include "brisle/import/images/gif_decoder.h"
#include "brisle/import/images/image_sniff.h"
#include "brisle/import/images/tiff_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brisle::import;
  const std::span<const std::uint8_t> bytes(data, size);
  const auto sniffed = sniffImage(bytes);
  // Large but valid pictures only cost time; the parsers are what is
  // explored here.
  constexpr std::uint64_t MAX_FUZZED_PIXELS = 1'000'000;
  if (sniffed && std::uint64_t{sniffed->pixelWidth} * sniffed->pixelHeight > MAX_FUZZED_PIXELS)
    return 0;
  if (const auto image = decodeBmp(bytes)) {
    if (image->data.size() != std::size_t{image->width} * image->height * 4) __builtin_trap();
  }
  if (const auto image = decodeGif(bytes)) {
    if (image->data.size() != std::size_t{image->width} * image->height * 4) __builtin_trap();
  }
  try {
    const DecodedImage image = decodeTiff(bytes);
    if (image.data.size() != std::size_t{image.width} * image.height * 4) __builtin_trap();
  } catch (const TiffError&) {
  }
  if (sniffed) toEmbeddable(bytes, sniffed->mime, sniffed->dpi);
  return 0;
}
