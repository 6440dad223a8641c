/*
 * Decodes a PNG file in memory to 8-bit grey or RGB samples plus an optional alpha plane.
 * decodePng runs the steps in a fixed order: collect the chunks, check the header, lay out the
 * interlace passes, inflate, undo the row filters, and place each sample in the output. The pass
 * layouts tie these steps together, since they give the size of the inflated buffer and the
 * position of each row in it. Short or damaged compressed data is tolerated and leaves zeros, but
 * an unsupported header value or filter type throws ImageFormatError.
 */
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "brisle/export/png_decode.h"

namespace brisle::exporter {

namespace {

constexpr std::array<std::uint8_t, 8> PNG_SIGNATURE = {137, 80, 78, 71, 13, 10, 26, 10};

std::uint32_t readU32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint16_t readU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

struct Header {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bitDepth = 0;
  int colorType = 0;
  int interlace = 0;
};

// The spans point into the caller's file bytes and own nothing, so those bytes must outlive this
// struct.
struct Chunks {
  Header header;
  bool hasPalette = false;
  std::span<const std::uint8_t> palette;
  std::optional<std::span<const std::uint8_t>> transparency;
  std::vector<std::span<const std::uint8_t>> imageData;  // IDAT chunks in order
};

Chunks readChunks(std::span<const std::uint8_t> bytes) {
  Chunks chunks;
  std::size_t pos = PNG_SIGNATURE.size();
  // pos never passes the end, because the check at the bottom of the loop stops first; the
  // subtraction therefore cannot wrap. It starts at 8, which relies on isPng having accepted the
  // bytes.
  while (bytes.size() - pos >= 8) {
    const std::uint32_t length = readU32(&bytes[pos]);
    const std::string_view type(reinterpret_cast<const char*>(&bytes[pos + 4]), 4);
    const std::size_t dataStart = pos + 8;
    // A chunk that claims more than the file holds keeps what is there.
    const auto data =
        bytes.subspan(dataStart, std::min<std::size_t>(length, bytes.size() - dataStart));
    // A short IHDR is ignored and leaves width and height at zero, which decodePng reports as a
    // missing header.
    if (type == "IHDR" && data.size() >= 13) {
      chunks.header = {readU32(&data[0]), readU32(&data[4]), data[8], data[9], data[12]};
    } else if (type == "PLTE") {
      chunks.hasPalette = true;
      chunks.palette = data;
    } else if (type == "tRNS") {
      chunks.transparency = data;
    } else if (type == "IDAT") {
      chunks.imageData.push_back(data);
    } else if (type == "IEND") {
      break;
    }
    // The extra 4 bytes are the chunk's CRC, which is skipped and not checked. The sum is 64-bit
    // because a length near 2^32 would wrap in 32 bits.
    if (std::uint64_t(length) + 4 > bytes.size() - dataStart) break;
    pos = dataStart + length + 4;
  }
  return chunks;
}

// Grey and palette images use one sample per pixel and land in the default case; a palette pixel
// is a single index.
int samplesPerPixel(int colorType) {
  switch (colorType) {
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 1;
  }
}

struct Pass {
  std::uint32_t startColumn, startRow, columnStep, rowStep;
};

constexpr std::array<Pass, 7> ADAM7 = {{{0, 0, 8, 8},
                                        {4, 0, 8, 8},
                                        {0, 4, 4, 8},
                                        {2, 0, 4, 4},
                                        {0, 2, 2, 4},
                                        {1, 0, 2, 2},
                                        {0, 1, 1, 2}}};
constexpr std::array<Pass, 1> NO_INTERLACE = {{{0, 0, 1, 1}}};

struct PassLayout {
  Pass pass;
  std::size_t columns = 0;
  std::size_t rows = 0;
  std::size_t rowBytes = 0;  // without the filter byte
  std::size_t offset = 0;    // of the pass in the inflated data
};

std::vector<PassLayout> layoutPasses(const Header& header, std::size_t bitsPerPixel,
                                     std::size_t& totalBytes) {
  std::vector<PassLayout> layouts;
  totalBytes = 0;
  const std::span<const Pass> passes =
      header.interlace == 1 ? std::span<const Pass>(ADAM7) : std::span<const Pass>(NO_INTERLACE);
  for (const Pass& pass : passes) {
    PassLayout layout{pass};
    // The division rounds up to count a partly filled step: at width 10, the pass with start 4 and
    // step 8 gets (10 - 4 + 7) / 8 = 1 column. The comparison keeps the unsigned subtraction from
    // wrapping in narrow images.
    if (header.width > pass.startColumn) {
      layout.columns = (header.width - pass.startColumn + pass.columnStep - 1) / pass.columnStep;
    }
    if (header.height > pass.startRow) {
      layout.rows = (header.height - pass.startRow + pass.rowStep - 1) / pass.rowStep;
    }
    // An empty pass has no bytes in the stream, not even filter bytes, so it must not move the
    // offset.
    if (layout.columns == 0 || layout.rows == 0) continue;
    // Rows are padded to whole bytes: 10 pixels at 1 bit take 2 bytes.
    layout.rowBytes = (layout.columns * bitsPerPixel + 7) / 8;
    layout.offset = totalBytes;
    totalBytes += layout.rows * (1 + layout.rowBytes);
    layouts.push_back(layout);
  }
  return layouts;
}

// Inflates the concatenated IDAT data into `out`, which has exactly the
// size the header implies. Whatever the stream does not fill (it may be
// truncated or damaged) stays zero.
void inflateImageData(const std::vector<std::span<const std::uint8_t>>& chunks,
                      std::vector<std::uint8_t>& out) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw ImageFormatError("PNG: zlib could not start");
  constexpr std::size_t CHUNK = std::size_t(1) << 30;  // within zlib's 32-bit counters
  std::size_t produced = 0;
  std::size_t chunkIndex = 0, chunkPos = 0;
  while (produced < out.size()) {
    if (stream.avail_in == 0) {
      // The IDAT chunks form one zlib stream that may be cut anywhere, so input moves on to the
      // next chunk without resetting zlib. Empty chunks are passed over.
      while (chunkIndex < chunks.size() && chunkPos >= chunks[chunkIndex].size()) {
        ++chunkIndex;
        chunkPos = 0;
      }
      if (chunkIndex == chunks.size()) break;
      const std::size_t piece = std::min(CHUNK, chunks[chunkIndex].size() - chunkPos);
      stream.next_in = const_cast<Bytef*>(chunks[chunkIndex].data() + chunkPos);
      stream.avail_in = static_cast<uInt>(piece);
      chunkPos += piece;
    }
    stream.next_out = out.data() + produced;
    stream.avail_out = static_cast<uInt>(std::min(CHUNK, out.size() - produced));
    const uInt before = stream.avail_out;
    const int status = inflate(&stream, Z_NO_FLUSH);
    produced += before - stream.avail_out;
    // Z_BUF_ERROR only means that no progress was possible yet, and the loop goes on with more
    // input. Other errors end the loop but keep the bytes already produced.
    if (status == Z_STREAM_END || (status != Z_OK && status != Z_BUF_ERROR)) break;
  }
  inflateEnd(&stream);
}

// Picks the neighbour closest to a + b - c. The tie order a, b, c is part of the format. With a =
// 10, b = 20 and c = 12 the estimate is 18 and the distances are 8, 2 and 6, so b wins.
std::uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  if (pb <= pc) return static_cast<std::uint8_t>(b);
  return static_cast<std::uint8_t>(c);
}

// Undoes the filters in place, top to bottom, because a row needs the finished bytes of the row
// above. The first row of a pass sees zeros there, even when an earlier pass has data. distance is
// the byte step to the matching byte of the pixel on the left. Sums wrap at 256, so 200 + 100
// gives 44.
void unfilterPass(std::vector<std::uint8_t>& data, const PassLayout& layout, std::size_t distance) {
  const std::vector<std::uint8_t> zeros(layout.rowBytes, 0);
  const std::uint8_t* previous = zeros.data();
  for (std::size_t row = 0; row < layout.rows; ++row) {
    std::uint8_t* line = data.data() + layout.offset + row * (1 + layout.rowBytes);
    const int filter = line[0];
    std::uint8_t* cur = line + 1;
    const std::size_t n = layout.rowBytes;
    switch (filter) {
      // Rows the stream did not reach have a zero filter byte and stay as they are.
      case 0:
        break;
      case 1:
        for (std::size_t i = distance; i < n; ++i)
          cur[i] = std::uint8_t(cur[i] + cur[i - distance]);
        break;
      case 2:
        for (std::size_t i = 0; i < n; ++i)
          cur[i] = std::uint8_t(cur[i] + previous[i]);
        break;
      case 3:
        for (std::size_t i = 0; i < n; ++i) {
          const int left = i >= distance ? cur[i - distance] : 0;
          cur[i] = std::uint8_t(cur[i] + ((left + previous[i]) >> 1));
        }
        break;
      case 4:
        for (std::size_t i = 0; i < n; ++i) {
          const int left = i >= distance ? cur[i - distance] : 0;
          const int upperLeft = i >= distance ? previous[i - distance] : 0;
          cur[i] = std::uint8_t(cur[i] + paeth(left, previous[i], upperLeft));
        }
        break;
      default:
        throw ImageFormatError("PNG: bad filter type " + std::to_string(filter));
    }
    previous = cur;
  }
}

// Reads raw samples of one unfiltered row.
class SampleReader {
 public:
  SampleReader(const std::uint8_t* row, int depth) : row_(row), depth_(depth) {}

  std::uint32_t raw(std::size_t sampleIndex) const {
    switch (depth_) {
      case 8:
        return row_[sampleIndex];
      case 16:
        return readU16(row_ + 2 * sampleIndex);
      default: {
        // Samples are packed from the high bit down. At depth 2, sample 5 starts at bit 10, which
        // is byte 1 with a shift of 8 - 2 - 2 = 4.
        const std::size_t bit = sampleIndex * std::size_t(depth_);
        const int shift = 8 - depth_ - int(bit & 7);
        return (row_[bit >> 3] >> shift) & ((1u << depth_) - 1);
      }
    }
  }

 private:
  const std::uint8_t* row_;
  int depth_;
};

// Scales a raw sample to 8 bits: 16-bit by dropping the low byte, smaller
// depths by v × 255 / (2^depth − 1), which is exact for 1, 2 and 4 bits.
std::uint8_t to8Bits(std::uint32_t raw, int depth) {
  switch (depth) {
    case 16:
      return static_cast<std::uint8_t>(raw >> 8);
    case 8:
      return static_cast<std::uint8_t>(raw);
    case 4:
      return static_cast<std::uint8_t>(raw * 17);
    case 2:
      return static_cast<std::uint8_t>(raw * 85);
    default:
      return raw ? 255 : 0;
  }
}

}  // namespace

bool isPng(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= PNG_SIGNATURE.size() &&
         std::equal(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end(), bytes.begin());
}

DecodedPng decodePng(std::span<const std::uint8_t> bytes, PngLimits limits) {
  if (!isPng(bytes)) throw ImageFormatError("Not a PNG file");
  const Chunks chunks = readChunks(bytes);
  const Header& header = chunks.header;
  if (header.width == 0 || header.height == 0) throw ImageFormatError("PNG: missing IHDR");
  // Checked before any buffer is sized from the header; the 64-bit product of two 32-bit values
  // cannot overflow.
  if (std::uint64_t(header.width) * header.height > limits.maxPixels) {
    throw ImageFormatError("PNG: image too large (" + std::to_string(header.width) + "\u00D7" +
                           std::to_string(header.height) + ")");
  }
  const int type = header.colorType;
  if (type != 0 && type != 2 && type != 3 && type != 4 && type != 6) {
    throw ImageFormatError("PNG: unsupported colour type " + std::to_string(type));
  }
  const int depth = header.bitDepth;
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) {
    throw ImageFormatError("PNG: unsupported bit depth " + std::to_string(depth));
  }

  const int samples = samplesPerPixel(type);
  const std::size_t bitsPerPixel = std::size_t(samples) * std::size_t(depth);
  // Pixels smaller than a byte are filtered against the previous byte, hence the minimum of 1;
  // 16-bit RGB gives 48 / 8 = 6.
  const std::size_t distance = std::max<std::size_t>(1, bitsPerPixel / 8);
  std::size_t expected = 0;
  const std::vector<PassLayout> passes = layoutPasses(header, bitsPerPixel, expected);
  std::vector<std::uint8_t> data(expected, 0);
  inflateImageData(chunks.imageData, data);
  for (const PassLayout& pass : passes)
    unfilterPass(data, pass, distance);

  if (type == 3 && !chunks.hasPalette) throw ImageFormatError("PNG: palette image without PLTE");

  DecodedPng out;
  out.width = static_cast<int>(header.width);
  out.height = static_cast<int>(header.height);
  out.channels = type == 0 || type == 4 ? 1 : 3;
  const std::size_t pixelCount = std::size_t(header.width) * header.height;
  out.pixels.assign(pixelCount * std::size_t(out.channels), 0);
  const auto& trns = chunks.transparency;
  // Grey and RGB images without an alpha channel can name one transparent colour, which needs 2 or
  // 6 bytes of tRNS; a shorter chunk is ignored.
  const bool hasAlpha = type == 4 || type == 6 || (type == 3 && trns) ||
                        (type == 0 && trns && trns->size() >= 2) ||
                        (type == 2 && trns && trns->size() >= 6);
  std::vector<std::uint8_t> alpha(hasAlpha ? pixelCount : 0, 255);
  // The key is held at the file's own depth and compared with raw samples. After scaling, 16-bit
  // values such as 0x1234 and 0x1235 would both be 0x12 and match.
  std::array<std::uint32_t, 3> key{};
  if (type == 0 && hasAlpha) key[0] = readU16(trns->data());
  if (type == 2 && hasAlpha) {
    key = {readU16(trns->data()), readU16(trns->data() + 2), readU16(trns->data() + 4)};
  }

  for (const PassLayout& pass : passes) {
    for (std::size_t row = 0; row < pass.rows; ++row) {
      const SampleReader reader(data.data() + pass.offset + row * (1 + pass.rowBytes) + 1, depth);
      const std::size_t y = pass.pass.startRow + row * pass.pass.rowStep;
      for (std::size_t column = 0; column < pass.columns; ++column) {
        const std::size_t x = pass.pass.startColumn + column * pass.pass.columnStep;
        // Interlaced samples go straight to their final position: in the pass that starts at 2, 0
        // with steps of 4, row 1 column 1 is x = 6, y = 4, which is pixel 46 at width 10.
        const std::size_t pixel = y * header.width + x;
        const std::size_t first = column * std::size_t(samples);
        std::uint8_t* target = out.pixels.data() + pixel * std::size_t(out.channels);
        switch (type) {
          case 0: {
            const std::uint32_t grey = reader.raw(first);
            target[0] = to8Bits(grey, depth);
            if (hasAlpha) alpha[pixel] = grey == key[0] ? 0 : 255;
            break;
          }
          case 2: {
            const std::uint32_t r = reader.raw(first), g = reader.raw(first + 1),
                                b = reader.raw(first + 2);
            target[0] = to8Bits(r, depth);
            target[1] = to8Bits(g, depth);
            target[2] = to8Bits(b, depth);
            if (hasAlpha) alpha[pixel] = r == key[0] && g == key[1] && b == key[2] ? 0 : 255;
            break;
          }
          case 3: {
            const std::size_t index = reader.raw(first);
            // Indices past the palette's end are black.
            if (index < chunks.palette.size() / 3) {
              std::memcpy(target, chunks.palette.data() + 3 * index, 3);
            }
            // tRNS may list fewer entries than the palette; the rest are opaque.
            if (hasAlpha) alpha[pixel] = index < trns->size() ? (*trns)[index] : 255;
            break;
          }
          case 4:
            target[0] = to8Bits(reader.raw(first), depth);
            alpha[pixel] = to8Bits(reader.raw(first + 1), depth);
            break;
          case 6:
            target[0] = to8Bits(reader.raw(first), depth);
            target[1] = to8Bits(reader.raw(first + 1), depth);
            target[2] = to8Bits(reader.raw(first + 2), depth);
            alpha[pixel] = to8Bits(reader.raw(first + 3), depth);
            break;
        }
      }
    }
  }
  // An alpha plane that is opaque throughout is dropped, so embedPng writes no soft mask for it.
  if (hasAlpha &&
      std::any_of(alpha.begin(), alpha.end(), [](std::uint8_t a) { return a != 255; })) {
    out.alpha = std::move(alpha);
  }
  return out;
}

}  // namespace brisle::exporter
