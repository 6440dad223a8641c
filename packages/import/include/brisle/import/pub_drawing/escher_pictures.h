#pragma once

// The picture store of a Publisher file. The drawing stream's BStoreContainer
// lists the pictures in order (the 1-based position is the image id shapes
// refer to); each entry holds its picture record or points into
// "Escher/EscherDelayStm", where the large ones live.
//
// Only the pictures the publication uses are decoded, and each is decoded
// into something the rest of the application can show: PNG and JPEG pass
// through, other bitmaps and DIBs become PNG, metafiles (compressed with
// DEFLATE in the store) become SVG. Every byte produced is charged to one
// picture budget for the whole file, checked before the memory is taken,
// so a store of small records that inflate to gigabytes stops at the cap
// with "image.budget" instead of exhausting memory. A picture that cannot
// be decoded is reported and left out; the mapper then shows an empty
// frame.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "brisle/import/metafile/metafile.h"
#include "brisle/import/report.h"

namespace brisle::import {

inline constexpr std::size_t PICTURE_STORE_MAX_ENTRIES = 65536;
inline constexpr std::uint64_t METAFILE_MAX_BYTES = 64ull << 20;

struct DecodedPicture {
  std::string id;          // the 1-based store index
  std::string sourceType;  // "emf", "wmf", "pict", "jpeg", "png", "dib", "tiff"
  std::optional<std::string> name;
  std::string mime;  // of `bytes`: "image/svg+xml", "image/png", "image/jpeg", ...
  std::vector<std::uint8_t> bytes;
  std::uint32_t pixelWidth = 0;
  std::uint32_t pixelHeight = 0;
};

// What the pictures of one file may cost together.
struct PictureStoreBudget {
  std::uint64_t bytes = 512ull << 20;  // decoded and converted bytes
  PictureBudget metafile = pictureBudget();
};

// Decodes the pictures with the ids in `usedImageIds`. `delayBytes` is
// empty when the file has no delay stream.
std::map<std::uint32_t, DecodedPicture> decodePictures(std::span<const std::uint8_t> drawingBytes,
                                                       std::span<const std::uint8_t> delayBytes,
                                                       ImportReportBuilder& report,
                                                       const std::set<std::uint32_t>& usedImageIds,
                                                       PictureStoreBudget& budget);

}  // namespace brisle::import
