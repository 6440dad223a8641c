#pragma once

// Little-endian reads for the drawing layer. A read that runs past the data
// gives 0: the record reader checks every length before it interprets a
// body, so these only keep a short fixed-size field from reading out of
// range.

#include <cstddef>
#include <cstdint>
#include <span>

namespace brisle::import::escher {

inline std::uint8_t u8At(std::span<const std::uint8_t> data, std::size_t pos) {
  return pos < data.size() ? data[pos] : 0;
}

inline std::uint16_t u16At(std::span<const std::uint8_t> data, std::size_t pos) {
  if (pos > data.size() || data.size() - pos < 2) return 0;
  return static_cast<std::uint16_t>(data[pos] | (data[pos + 1] << 8));
}

inline std::uint32_t u32At(std::span<const std::uint8_t> data, std::size_t pos) {
  if (pos > data.size() || data.size() - pos < 4) return 0;
  return static_cast<std::uint32_t>(data[pos]) | (static_cast<std::uint32_t>(data[pos + 1]) << 8) |
         (static_cast<std::uint32_t>(data[pos + 2]) << 16) |
         (static_cast<std::uint32_t>(data[pos + 3]) << 24);
}

inline std::int32_t i32At(std::span<const std::uint8_t> data, std::size_t pos) {
  return static_cast<std::int32_t>(u32At(data, pos));
}

inline std::int16_t i16At(std::span<const std::uint8_t> data, std::size_t pos) {
  return static_cast<std::int16_t>(u16At(data, pos));
}

}  // namespace brisle::import::escher
