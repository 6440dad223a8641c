/*
 * Writes decoded RGBA pixels as a PNG with one IDAT chunk. encodePng checks the alpha values
 * first, because the result sets both the colour type in the header and the channels compressRows
 * writes, and the two must agree. putChunk wraps each body with its length, type and checksum. The
 * pixel buffer must hold width × height × 4 bytes; a zlib failure is thrown as a runtime_error.
 */
#include "brisle/import/images/png_encoder.h"

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace brisle::import {
namespace {

// PNG numbers are big-endian: 640 is written as 0, 0, 2, 128.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 24));
  out.push_back(static_cast<std::uint8_t>(value >> 16));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void putChunk(std::vector<std::uint8_t>& out, std::string_view type,
              const std::vector<std::uint8_t>& body) {
  putU32(out, static_cast<std::uint32_t>(body.size()));
  // The checksum covers type and body but not the length, so its start is noted after the length
  // is written.
  const std::size_t typeStart = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), body.begin(), body.end());
  uLong crc = crc32(0, nullptr, 0);
  // crc32 takes 32-bit lengths; chunks here are far below that.
  crc = crc32(crc, out.data() + typeStart, static_cast<uInt>(out.size() - typeStart));
  putU32(out, static_cast<std::uint32_t>(crc));
}

std::vector<std::uint8_t> compressRows(const DecodedImage& image, bool withAlpha) {
  const std::size_t channels = withAlpha ? 4 : 3;
  // One filter byte precedes the pixels: an opaque row of 2 pixels takes 7 bytes.
  const std::size_t rowBytes = 1 + image.width * channels;
  // Rows are written into a buffer sized once; copying pixel by pixel
  // through insert costs more than the compression that follows.
  std::vector<std::uint8_t> raw(rowBytes * image.height);
  std::uint8_t* out = raw.data();
  for (std::size_t y = 0; y < image.height; ++y) {
    *out++ = 0;  // filter type None
    const std::uint8_t* pixel = image.data.data() + y * image.width * 4;
    if (withAlpha) {
      std::memcpy(out, pixel, image.width * 4);
      out += image.width * 4;
      continue;
    }
    for (std::size_t x = 0; x < image.width; ++x, pixel += 4, out += 3) {
      out[0] = pixel[0];
      out[1] = pixel[1];
      out[2] = pixel[2];
    }
  }
  z_stream stream{};
  if (deflateInit(&stream, 6) != Z_OK) throw std::runtime_error("zlib could not start");
  // deflateBound gives the worst-case size, which lets a single deflate call with Z_FINISH
  // complete the stream.
  std::vector<std::uint8_t> compressed(deflateBound(&stream, static_cast<uLong>(raw.size())));
  stream.next_in = raw.data();
  stream.avail_in = static_cast<uInt>(raw.size());
  stream.next_out = compressed.data();
  stream.avail_out = static_cast<uInt>(compressed.size());
  const int status = deflate(&stream, Z_FINISH);
  // Cuts the buffer from the worst case to the bytes actually written.
  compressed.resize(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("zlib could not compress the picture");
  return compressed;
}

}  // namespace

std::vector<std::uint8_t> encodePng(const DecodedImage& image, std::optional<double> dpi) {
  // Stops at the first alpha below 255. Opaque pictures drop the alpha channel and save a quarter
  // of the raw pixel bytes.
  bool opaque = true;
  for (std::size_t i = 3; i < image.data.size() && opaque; i += 4)
    opaque = image.data[i] == 255;

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  putU32(header, image.width);
  putU32(header, image.height);
  // Eight bits per channel, then colour type 2 for RGB or 6 for RGBA; the zeros are compression,
  // filter method and no interlacing.
  header.insert(header.end(), {8, static_cast<std::uint8_t>(opaque ? 2 : 6), 0, 0, 0});
  putChunk(png, "IHDR", header);
  if (dpi && *dpi > 0) {
    // The chunk stores whole pixels per metre: 300 dpi becomes 11811.
    const auto perMetre = static_cast<std::uint32_t>(std::lround(*dpi / 0.0254));
    std::vector<std::uint8_t> physical;
    putU32(physical, perMetre);
    putU32(physical, perMetre);
    // Unit 1 declares the two numbers above as per metre.
    physical.push_back(1);
    putChunk(png, "pHYs", physical);
  }
  putChunk(png, "IDAT", compressRows(image, !opaque));
  putChunk(png, "IEND", {});
  return png;
}

}  // namespace brisle::import
