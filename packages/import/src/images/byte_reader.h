#pragma once

// Bounds-checked reading of little- and big-endian integers from untrusted
// bytes. Two flavours exist because the formats disagree on what a short
// read means: header sniffing and directory parsing treat it as a failure
// (the throwing `at` readers), while metafile records read missing
// parameters as zero (the `...Or0` readers).

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace brisle::import::bytes {

using ByteSpan = std::span<const std::uint8_t>;

// Thrown by the checked readers; never leaves the module that reads.
struct ShortRead : std::exception {
  const char* what() const noexcept override { return "short read"; }
};

inline bool fits(ByteSpan data, std::uint64_t offset, std::uint64_t length) {
  return offset <= data.size() && length <= data.size() - offset;
}

inline void require(ByteSpan data, std::uint64_t offset, std::uint64_t length) {
  if (!fits(data, offset, length)) throw ShortRead();
}

inline std::uint8_t u8(ByteSpan data, std::uint64_t offset) {
  require(data, offset, 1);
  return data[offset];
}
inline std::uint16_t u16le(ByteSpan data, std::uint64_t offset) {
  require(data, offset, 2);
  return static_cast<std::uint16_t>(data[offset] | (data[offset + 1] << 8));
}
inline std::uint16_t u16be(ByteSpan data, std::uint64_t offset) {
  require(data, offset, 2);
  return static_cast<std::uint16_t>((data[offset] << 8) | data[offset + 1]);
}
inline std::uint32_t u32le(ByteSpan data, std::uint64_t offset) {
  require(data, offset, 4);
  return static_cast<std::uint32_t>(data[offset]) |
         (static_cast<std::uint32_t>(data[offset + 1]) << 8) |
         (static_cast<std::uint32_t>(data[offset + 2]) << 16) |
         (static_cast<std::uint32_t>(data[offset + 3]) << 24);
}
inline std::uint32_t u32be(ByteSpan data, std::uint64_t offset) {
  require(data, offset, 4);
  return (static_cast<std::uint32_t>(data[offset]) << 24) |
         (static_cast<std::uint32_t>(data[offset + 1]) << 16) |
         (static_cast<std::uint32_t>(data[offset + 2]) << 8) |
         static_cast<std::uint32_t>(data[offset + 3]);
}
inline std::int32_t i32le(ByteSpan data, std::uint64_t offset) {
  return static_cast<std::int32_t>(u32le(data, offset));
}
inline std::int16_t i16le(ByteSpan data, std::uint64_t offset) {
  return static_cast<std::int16_t>(u16le(data, offset));
}

inline std::uint16_t u16(ByteSpan data, std::uint64_t offset, bool littleEndian) {
  return littleEndian ? u16le(data, offset) : u16be(data, offset);
}
inline std::uint32_t u32(ByteSpan data, std::uint64_t offset, bool littleEndian) {
  return littleEndian ? u32le(data, offset) : u32be(data, offset);
}

inline bool matches(ByteSpan data, std::uint64_t offset, const char* text) {
  for (std::uint64_t i = 0; text[i] != 0; ++i) {
    if (!fits(data, offset + i, 1) || data[offset + i] != static_cast<std::uint8_t>(text[i]))
      return false;
  }
  return true;
}

// Readers for records whose missing values count as zero.
inline std::uint8_t u8Or0(ByteSpan data, std::uint64_t offset) {
  return fits(data, offset, 1) ? data[offset] : 0;
}
inline std::uint16_t u16Or0(ByteSpan data, std::uint64_t offset) {
  return static_cast<std::uint16_t>(u8Or0(data, offset) | (u8Or0(data, offset + 1) << 8));
}
inline std::uint32_t u32Or0(ByteSpan data, std::uint64_t offset) {
  return static_cast<std::uint32_t>(u16Or0(data, offset)) |
         (static_cast<std::uint32_t>(u16Or0(data, offset + 2)) << 16);
}
inline std::int16_t i16Or0(ByteSpan data, std::uint64_t offset) {
  return static_cast<std::int16_t>(u16Or0(data, offset));
}
inline std::int32_t i32Or0(ByteSpan data, std::uint64_t offset) {
  return static_cast<std::int32_t>(u32Or0(data, offset));
}

}  // namespace brisle::import::bytes
