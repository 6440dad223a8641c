#pragma once

// The decompressors of TIFF strips and tiles. Each fills `out`, whose size
// is the decoded strip or tile size, from the front; input that ends early
// leaves the rest zero, and output beyond the size is discarded.

#include <cstdint>
#include <span>

namespace brisle::import::tiff {

void unpackBits(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);
// Throws TiffError for old-style LZW data.
void decodeLzw(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);
// A zlib stream, else raw deflate; throws TiffError when neither inflates.
void inflateDeflate(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

}  // namespace brisle::import::tiff
