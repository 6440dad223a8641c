#pragma once

// A PNG decoder for PDF embedding: every colour type, bit depth (1 to 16),
// Adam7 interlacing and transparency form (alpha channels, palette alpha,
// colour keys) decoded into 8-bit samples and an optional alpha plane.
//
// PNG bytes come from documents and are untrusted. The decoder allocates
// only what the header announces, after checking it against a pixel budget,
// inflates into a buffer of exactly the expected size (so a deflate bomb
// cannot grow it), and treats missing data as zeros: a truncated or damaged
// IDAT stream leaves the rows it does not reach black. CRCs are not checked.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "brisle/export/image_format_error.h"

namespace brisle::exporter {

inline constexpr std::uint64_t MAX_PNG_PIXELS = 100'000'000;

struct DecodedPng {
  int width = 0;
  int height = 0;
  int channels = 1;                                // 1 for grey, 3 for colour
  std::vector<std::uint8_t> pixels;                // row by row, channels interleaved
  std::optional<std::vector<std::uint8_t>> alpha;  // one byte per pixel; absent when opaque
};

struct PngLimits {
  std::uint64_t maxPixels = MAX_PNG_PIXELS;
};

// The eight-byte PNG signature.
bool isPng(std::span<const std::uint8_t> bytes);

// Throws ImageFormatError with messages such as "Not a PNG file",
// "PNG: missing IHDR", "PNG: image too large (20000×10000)".
DecodedPng decodePng(std::span<const std::uint8_t> bytes, PngLimits limits = {});

}  // namespace brisle::exporter
