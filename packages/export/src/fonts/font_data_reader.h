/*
 * Turns a byte span into numbers at offsets the caller supplies; there is no cursor, so parsers
 * advance their own position. The multi-byte reads check their whole width before touching a byte,
 * and the signed ones reinterpret the unsigned result. The reader holds only a view, so the font
 * bytes must outlive it and the spans it hands out.
 */
#pragma once

// Bounds-checked big-endian reads over untrusted font data. A read past the
// end throws FontFormatError, so parsers can read straight through a table
// and let damage end them.

#include <cstdint>
#include <span>

#include "brisle/export/sfnt_summary.h"

namespace brisle::exporter {

class FontDataReader {
 public:
  explicit FontDataReader(std::span<const std::uint8_t> data) : data_(data) {}

  std::size_t size() const { return data_.size(); }
  // Compares length with the room left instead of adding it to offset, since that sum could wrap
  // around. A zero length exactly at the end passes.
  bool has(std::size_t offset, std::size_t length) const {
    return offset <= data_.size() && length <= data_.size() - offset;
  }
  std::uint8_t u8(std::size_t offset) const {
    check(offset, 1);
    return data_[offset];
  }
  std::uint16_t u16(std::size_t offset) const {
    check(offset, 2);
    return static_cast<std::uint16_t>(data_[offset] << 8 | data_[offset + 1]);
  }
  std::int16_t s16(std::size_t offset) const { return static_cast<std::int16_t>(u16(offset)); }
  std::uint32_t u32(std::size_t offset) const {
    check(offset, 4);
    return std::uint32_t(data_[offset]) << 24 | std::uint32_t(data_[offset + 1]) << 16 |
           std::uint32_t(data_[offset + 2]) << 8 | std::uint32_t(data_[offset + 3]);
  }
  std::int32_t s32(std::size_t offset) const { return static_cast<std::int32_t>(u32(offset)); }
  std::span<const std::uint8_t> bytes(std::size_t offset, std::size_t length) const {
    check(offset, length);
    return data_.subspan(offset, length);
  }

 private:
  void check(std::size_t offset, std::size_t length) const {
    if (!has(offset, length)) throw FontFormatError("Font data is truncated");
  }

  std::span<const std::uint8_t> data_;
};

}  // namespace brisle::exporter
