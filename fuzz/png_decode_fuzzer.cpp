// Feeds arbitrary bytes to the PNG decoder as pictures in documents come in,
// and embeds the result into a PDF. Refusals (ImageFormatError) are the
// expected outcome for most inputs; anything the sanitizers flag is a bug,
// and so is a decoded picture whose planes do not match its size. The pixel
// budget is lowered so that headers announcing huge pictures stay fast.
// Seed with the test pictures, e.g.
//   mkdir -p fuzz/corpus-png_decode && cp ../shared/corpus/images/png/pngsuite-libpng/*.png \
//     fuzz/corpus-png_decode/

#include <cstddef>
#include <cstdint>
#include <span>

#include "brisle/export/image_embedding.h"
#include "brisle/export/png_decode.h"

using namespace brisle::exporter;

constexpr std::uint64_t FUZZ_MAX_PIXELS = 1 << 18;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  try {
    const DecodedPng png = decodePng(bytes, {.maxPixels = FUZZ_MAX_PIXELS});
    const std::size_t pixels = std::size_t(png.width) * std::size_t(png.height);
    if (png.pixels.size() != pixels * std::size_t(png.channels)) __builtin_trap();
    if (png.alpha && png.alpha->size() != pixels) __builtin_trap();
  } catch (const ImageFormatError&) {
    // Refused here, the embedder (with the full pixel budget) would only
    // test the allocator or refuse too.
    return 0;
  }
  PdfWriter writer;
  ImageEmbedder images(writer);
  images.get("fuzz", bytes);
  images.get("again", bytes);
  if (writer.objectCount() > 2) __builtin_trap();  // one picture and its mask at most
  writer.finish({writer.alloc(), std::nullopt});
  return 0;
}
