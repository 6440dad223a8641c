// GIF decoding of the first frame. The LZW stream is decoded straight onto
// the logical screen, so no index buffer of the frame's (possibly larger)
// size is ever allocated, and decoding stops after width × height indexes.

#include "brisle/import/images/gif_decoder.h"

#include <array>

#include "images/byte_reader.h"

namespace brisle::import {
namespace {

using namespace bytes;

constexpr unsigned MAX_CODES = 4096;

struct Frame {
  std::uint32_t left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
};

// Concatenates the data sub-blocks starting at `offset`; returns the offset
// after the terminator (or the end of the file when it is missing).
std::uint64_t readSubBlocks(ByteSpan data, std::uint64_t offset, std::vector<std::uint8_t>* out) {
  while (offset < data.size()) {
    const std::uint8_t size = data[offset++];
    if (size == 0) return offset;
    // In a truncated file the last block takes just the bytes that are present.
    const std::uint64_t available = std::min<std::uint64_t>(size, data.size() - offset);
    if (out) out->insert(out->end(), data.begin() + offset, data.begin() + offset + available);
    offset += available;
  }
  return offset;
}

// The order in which the rows of a frame are stored.
std::vector<std::uint32_t> rowOrder(std::uint32_t height, bool interlaced) {
  std::vector<std::uint32_t> order;
  order.reserve(height);
  if (!interlaced) {
    for (std::uint32_t row = 0; row < height; ++row)
      order.push_back(row);
    return order;
  }
  // A frame of 10 rows is stored as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
  constexpr std::array<std::uint32_t, 4> starts = {0, 4, 2, 1};
  constexpr std::array<std::uint32_t, 4> steps = {8, 8, 4, 2};
  for (std::size_t pass = 0; pass < 4; ++pass) {
    for (std::uint32_t row = starts[pass]; row < height; row += steps[pass])
      order.push_back(row);
  }
  return order;
}

// Expands the LZW stream and draws each index as it appears. The image must already be sized to
// width × height × 4 bytes. There is no status: bad or truncated data just ends the drawing, and
// the pixels set so far remain.
void decodeFrame(const std::vector<std::uint8_t>& stream, unsigned minCodeSize, const Frame& frame,
                 const std::vector<std::uint8_t>& colors, int transparent, DecodedImage& image) {
  // At 11 the clear code is 2048 and codes start at 12 bits, the widest the tables hold. A value
  // of 12 would put the first free code at 4098, beyond MAX_CODES.
  if (minCodeSize < 1 || minCodeSize > 11) return;
  // An empty frame has to leave here, because put divides by the width.
  if (std::uint64_t{frame.width} * frame.height == 0) return;
  const std::vector<std::uint32_t> rows = rowOrder(frame.height, frame.interlaced);
  // Indexes after the last stored row that lands on the screen change
  // nothing, so decoding stops there; a frame beside the screen is skipped.
  std::uint64_t useful = 0;
  // Example: an interlaced frame of 8 rows at the top of a 4-row screen stores 0, 4, 2, 6, 1, 3,
  // 5, 7. Row 3 is the last visible one, at k = 5, so six rows are decoded.
  if (frame.left < image.width) {
    for (std::size_t k = 0; k < rows.size(); ++k) {
      if (std::uint64_t{frame.top} + rows[k] < image.height)
        useful = (k + 1) * std::uint64_t{frame.width};
    }
  }
  const std::uint64_t total =
      std::min<std::uint64_t>(useful, static_cast<std::uint64_t>(frame.width) * frame.height);
  const std::size_t colorCount = colors.size() / 3;
  std::uint64_t produced = 0;
  // Counts the index even when its pixel is skipped, since the position on screen is derived from
  // the count. An index beyond the palette becomes opaque black. With transparent at -1 no index
  // matches it.
  const auto put = [&](std::uint8_t index) {
    const std::uint32_t x = frame.left + static_cast<std::uint32_t>(produced % frame.width);
    const std::uint32_t y = frame.top + rows[produced / frame.width];
    ++produced;
    if (x >= image.width || y >= image.height || index == transparent) return;
    std::uint8_t* pixel = image.data.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
    if (index < colorCount) {
      pixel[0] = colors[index * 3u];
      pixel[1] = colors[index * 3u + 1];
      pixel[2] = colors[index * 3u + 2];
    } else {
      pixel[0] = pixel[1] = pixel[2] = 0;
    }
    pixel[3] = 255;
  };

  const unsigned clearCode = 1u << minCodeSize;
  const unsigned endCode = clearCode + 1;
  // A code from clearCode + 2 upwards stands for the string of prefix[code] followed by
  // suffix[code]. The first byte of that string is cached in first, which saves walking the chain
  // for it.
  std::array<std::uint16_t, MAX_CODES> prefix{};
  std::array<std::uint8_t, MAX_CODES> suffix{};
  std::array<std::uint8_t, MAX_CODES> first{};
  // Following prefixes yields a string from its last index to its first, so it is collected here
  // and popped in reverse.
  std::array<std::uint8_t, MAX_CODES + 1> stack{};
  for (unsigned code = 0; code < clearCode; ++code) {
    suffix[code] = static_cast<std::uint8_t>(code);
    first[code] = static_cast<std::uint8_t>(code);
  }
  unsigned codeSize = minCodeSize + 1;
  unsigned nextCode = clearCode + 2;
  // Below zero means that no code has been read since the start or the last clear code.
  int previous = -1;
  std::uint32_t bitBuffer = 0;
  unsigned bitCount = 0;
  std::size_t position = 0;
  while (produced < total) {
    // Codes are packed from the lowest bit up. At most 11 bits are left over before a byte is
    // added, so the buffer holds 19 bits at most.
    while (bitCount < codeSize && position < stream.size()) {
      bitBuffer |= static_cast<std::uint32_t>(stream[position++]) << bitCount;
      bitCount += 8;
    }
    if (bitCount < codeSize) return;
    const unsigned code = bitBuffer & ((1u << codeSize) - 1);
    bitBuffer >>= codeSize;
    bitCount -= codeSize;
    if (code == clearCode) {
      codeSize = minCodeSize + 1;
      nextCode = clearCode + 2;
      previous = -1;
      continue;
    }
    if (code == endCode) return;
    if (previous < 0) {
      // With no previous string to extend, the first code must be a plain index; it adds no table
      // entry.
      if (code >= clearCode) return;
      put(static_cast<std::uint8_t>(code));
      previous = static_cast<int>(code);
      continue;
    }
    unsigned current = code;
    std::size_t depth = 0;
    std::uint8_t firstOfNew;
    if (code < nextCode) {
      firstOfNew = first[code];
    } else if (code == nextCode) {
      // The code refers to the entry this very step will create, so its string is the previous one
      // plus that string's own first index. With minCodeSize 2, code 1 followed by code 6 gives 1,
      // then 1 1.
      firstOfNew = first[previous];
      stack[depth++] = firstOfNew;
      current = static_cast<unsigned>(previous);
    } else {
      return;
    }
    while (current >= clearCode) {
      stack[depth++] = suffix[current];
      current = prefix[current];
    }
    stack[depth++] = static_cast<std::uint8_t>(current);
    while (depth > 0 && produced < total)
      put(stack[--depth]);
    // Once all 4096 entries exist the table stays as it is until a clear code arrives.
    if (nextCode < MAX_CODES) {
      prefix[nextCode] = static_cast<std::uint16_t>(previous);
      suffix[nextCode] = firstOfNew;
      first[nextCode] = first[previous];
      ++nextCode;
      // With minCodeSize 2 codes start at 3 bits and grow to 4 when nextCode reaches 8. At 12 bits
      // the width stops growing.
      if (nextCode == (1u << codeSize) && codeSize < 12) ++codeSize;
    }
    previous = static_cast<int>(code);
  }
}

std::optional<DecodedImage> decode(ByteSpan data) {
  if (!matches(data, 0, "GIF")) return std::nullopt;
  const std::uint16_t screenWidth = u16le(data, 6);
  const std::uint16_t screenHeight = u16le(data, 8);
  // The screen is the canvas every frame is drawn on: its size is checked
  // before anything of that size is allocated.
  if (screenWidth == 0 || screenHeight == 0 ||
      std::uint64_t{screenWidth} * screenHeight > MAX_PICTURE_PIXELS)
    return std::nullopt;
  const std::uint8_t screenFlags = u8(data, 10);
  std::uint64_t offset = 13;
  std::vector<std::uint8_t> globalColors;
  if (screenFlags & 0x80) {
    // The low three bits give the colour count as a power of two: 0 means 2 colours in 6 bytes, 7
    // means 256 colours in 768 bytes.
    const std::uint64_t size = 3ull << ((screenFlags & 7) + 1);
    require(data, offset, size);
    globalColors.assign(data.begin() + offset, data.begin() + offset + size);
    offset += size;
  }
  int transparent = -1;
  while (offset < data.size()) {
    const std::uint8_t block = data[offset++];
    if (block == 0x21) {
      const std::uint8_t label = u8(data, offset++);
      // A graphic control block: flags follow its size byte, and the transparent index is the
      // fourth data byte. The offset stays on the size byte so that readSubBlocks can skip the
      // extension as a whole.
      if (label == 0xF9 && offset < data.size() && data[offset] >= 4) {
        if (u8(data, offset + 1) & 1) transparent = u8(data, offset + 4);
      }
      offset = readSubBlocks(data, offset, nullptr);
      continue;
    }
    // Also reached by the trailer, so a file that ends before its first frame yields no picture.
    if (block != 0x2C) return std::nullopt;
    Frame frame{u16le(data, offset), u16le(data, offset + 2), u16le(data, offset + 4),
                u16le(data, offset + 6), false};
    const std::uint8_t flags = u8(data, offset + 8);
    frame.interlaced = (flags & 0x40) != 0;
    offset += 9;
    std::vector<std::uint8_t> colors = globalColors;
    if (flags & 0x80) {
      const std::uint64_t size = 3ull << ((flags & 7) + 1);
      require(data, offset, size);
      // A frame's own palette replaces the global one entirely.
      colors.assign(data.begin() + offset, data.begin() + offset + size);
      offset += size;
    }
    if (colors.empty()) return std::nullopt;
    const std::uint8_t minCodeSize = u8(data, offset++);
    std::vector<std::uint8_t> stream;
    readSubBlocks(data, offset, &stream);
    DecodedImage image;
    image.width = screenWidth;
    image.height = screenHeight;
    // Zeroed pixels are fully transparent, which is what remains wherever the frame does not draw.
    image.data.assign(static_cast<std::size_t>(screenWidth) * screenHeight * 4, 0);
    decodeFrame(stream, minCodeSize, frame, colors, transparent, image);
    return image;
  }
  return std::nullopt;
}

}  // namespace

std::optional<DecodedImage> decodeGif(std::span<const std::uint8_t> data) {
  try {
    return decode(data);
  } catch (const ShortRead&) {
    return std::nullopt;
  }
}

}  // namespace brisle::import
