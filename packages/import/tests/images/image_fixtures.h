#pragma once

// Small picture files built in code for decoder tests: a GIF writer that
// stores every pixel as a literal code, a baseline TIFF writer with one
// strip, and BMP headers.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace brisle::import::testing {

using Bytes = std::vector<std::uint8_t>;

inline void putLe16(Bytes& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}
inline void putLe32(Bytes& out, std::uint32_t value) {
  putLe16(out, value & 0xFFFF);
  putLe16(out, value >> 16);
}

struct GifFrame {
  unsigned left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  std::vector<std::uint8_t> indexes;  // in stored order
};

// A GIF with a four-colour global table; a clear code after every second
// literal keeps the code width at three bits.
inline Bytes gifFile(unsigned width, unsigned height, const std::vector<GifFrame>& frames,
                     int transparentIndex = -1) {
  Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
  putLe16(out, width);
  putLe16(out, height);
  out.insert(out.end(), {0x81, 0, 0});  // global table of 4 colours
  out.insert(out.end(), {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  for (const GifFrame& frame : frames) {
    if (transparentIndex >= 0)
      out.insert(out.end(),
                 {0x21, 0xF9, 4, 1, 0, 0, static_cast<std::uint8_t>(transparentIndex), 0});
    out.push_back(0x2C);
    putLe16(out, frame.left);
    putLe16(out, frame.top);
    putLe16(out, frame.width);
    putLe16(out, frame.height);
    out.push_back(frame.interlaced ? 0x40 : 0);
    out.push_back(2);  // minimum code size
    std::vector<std::uint8_t> stream;
    std::uint32_t buffer = 0;
    int bits = 0;
    const auto emit = [&](unsigned code) {
      buffer |= code << bits;
      bits += 3;
      while (bits >= 8) {
        stream.push_back(static_cast<std::uint8_t>(buffer));
        buffer >>= 8;
        bits -= 8;
      }
    };
    for (std::size_t i = 0; i < frame.indexes.size(); ++i) {
      if (i % 2 == 0) emit(4);
      emit(frame.indexes[i]);
    }
    emit(5);
    if (bits > 0) stream.push_back(static_cast<std::uint8_t>(buffer));
    for (std::size_t i = 0; i < stream.size(); i += 255) {
      const std::size_t size = std::min<std::size_t>(255, stream.size() - i);
      out.push_back(static_cast<std::uint8_t>(size));
      out.insert(out.end(), stream.begin() + i, stream.begin() + i + size);
    }
    out.push_back(0);
  }
  out.push_back(0x3B);
  return out;
}

// A little-endian TIFF with one strip holding `pixels`; entries are SHORT
// values when they fit, else LONG, and multi-value entries are stored after
// the strip.
struct TiffFile {
  std::map<std::uint16_t, std::vector<std::uint32_t>> entries;
  Bytes pixels;
  std::uint16_t magic = 42;

  Bytes bytes() const {
    Bytes out = {'I', 'I'};
    putLe16(out, magic);
    putLe32(out, 8);
    auto all = entries;
    const std::uint32_t count = static_cast<std::uint32_t>(all.size() + 2);
    const std::uint32_t stripOffset = 8 + 2 + count * 12 + 4;
    all[273] = {stripOffset};
    all[279] = {static_cast<std::uint32_t>(pixels.size())};
    putLe16(out, count);
    Bytes extra;
    std::uint32_t extraOffset = stripOffset + static_cast<std::uint32_t>(pixels.size());
    for (const auto& [tag, values] : all) {
      bool wide = false;
      for (const std::uint32_t v : values)
        wide = wide || v > 0xFFFF;
      putLe16(out, tag);
      putLe16(out, wide ? 4 : 3);
      putLe32(out, static_cast<std::uint32_t>(values.size()));
      const std::size_t size = values.size() * (wide ? 4 : 2);
      Bytes data;
      for (const std::uint32_t v : values)
        wide ? putLe32(data, v) : putLe16(data, v);
      if (size <= 4) {
        data.resize(4, 0);
        out.insert(out.end(), data.begin(), data.end());
      } else {
        putLe32(out, extraOffset + static_cast<std::uint32_t>(extra.size()));
        extra.insert(extra.end(), data.begin(), data.end());
      }
    }
    putLe32(out, 0);
    out.insert(out.end(), pixels.begin(), pixels.end());
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
  }
};

inline TiffFile rgbTiff(unsigned width, unsigned height, Bytes pixels) {
  TiffFile file;
  file.entries = {{256, {width}}, {257, {height}}, {258, {8, 8, 8}}, {262, {2}}, {277, {3}}};
  file.pixels = std::move(pixels);
  return file;
}

// A BMP with a 40-byte header (or a 108-byte one when `masks` are given)
// and rows as given (already padded), bottom-up unless `height` < 0.
inline Bytes bmpFile(int width, int height, unsigned bits, unsigned compression,
                     const Bytes& palette, const Bytes& rows,
                     const std::vector<std::uint32_t>& masks = {}) {
  const std::uint32_t headerSize = masks.empty() ? 40 : 108;
  Bytes out = {'B', 'M'};
  const std::uint32_t offset = 14 + headerSize + static_cast<std::uint32_t>(palette.size());
  putLe32(out, offset + static_cast<std::uint32_t>(rows.size()));
  putLe32(out, 0);
  putLe32(out, offset);
  putLe32(out, headerSize);
  putLe32(out, static_cast<std::uint32_t>(width));
  putLe32(out, static_cast<std::uint32_t>(height));
  putLe16(out, 1);
  putLe16(out, bits);
  putLe32(out, compression);
  putLe32(out, static_cast<std::uint32_t>(rows.size()));
  putLe32(out, 2835);
  putLe32(out, 2835);
  putLe32(out, static_cast<std::uint32_t>(palette.size() / 4));
  putLe32(out, 0);
  if (!masks.empty()) {
    for (const std::uint32_t mask : masks)
      putLe32(out, mask);
    out.resize(14 + headerSize, 0);
  }
  out.insert(out.end(), palette.begin(), palette.end());
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

}  // namespace brisle::import::testing
