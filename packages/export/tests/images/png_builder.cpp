/*
 * Assembles complete PNG files in memory from a PngSpec, without checking the values, so that
 * tests can also produce broken files. The signature comes first, then IHDR, the optional PLTE and
 * tRNS, one IDAT and IEND. pngChunk gives every chunk its length and checksum, and the scanlines
 * are deflated exactly as the caller filtered them.
 */
#include "png_builder.h"

#include <zlib.h>

#include <algorithm>

#include "brisle/export/pdf_writer.h"

namespace brisle::exporter::testing {

namespace {

void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  // PNG integers are stored high byte first.
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(std::uint8_t(value >> shift));
}

}  // namespace

std::vector<std::uint8_t> pngChunk(const std::string& type, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out;
  putU32(out, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> typed(type.begin(), type.end());
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  // The checksum covers the type and the data but not the length, which is why the two are joined
  // first.
  putU32(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
  return out;
}

std::vector<std::uint8_t> buildPng(const PngSpec& pngSpec) {
  std::vector<std::uint8_t> out = {137, 80, 78, 71, 13, 10, 26, 10};
  std::vector<std::uint8_t> header;
  putU32(header, pngSpec.width);
  putU32(header, pngSpec.height);
  header.insert(header.end(), {std::uint8_t(pngSpec.bitDepth), std::uint8_t(pngSpec.colorType), 0,
                               0, std::uint8_t(pngSpec.interlace)});
  auto append = [&out](const std::vector<std::uint8_t>& chunk) {
    out.insert(out.end(), chunk.begin(), chunk.end());
  };
  append(pngChunk("IHDR", header));
  if (!pngSpec.palette.empty()) append(pngChunk("PLTE", pngSpec.palette));
  // A separate flag, so that an empty tRNS chunk can be written too.
  if (pngSpec.writeTransparency) append(pngChunk("tRNS", pngSpec.transparency));
  std::vector<std::uint8_t> data = deflateBytes(pngSpec.scanlines);
  // Cut before the chunk is made, so its length and checksum fit the shortened data and only the
  // zlib stream is incomplete.
  data.resize(std::min(data.size(), pngSpec.truncateImageDataTo));
  append(pngChunk("IDAT", data));
  append(pngChunk("IEND", {}));
  return out;
}

}  // namespace brisle::exporter::testing
