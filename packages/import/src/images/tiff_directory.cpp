/*
 * Reads the header and first directory of a TIFF file into a map from tag number to a list of
 * doubles, whatever numeric type the file used. The byte order found in the first two bytes
 * governs every later read. Each 12-byte entry is sized, located and bounded before its values are
 * converted; an entry failing these tests is skipped, while a short read in the fixed parts ends
 * in a TiffError. Lookups then tell an absent tag by a fallback or a null pointer.
 */
#include "images/tiff_directory.h"

#include <cstring>

#include "brisle/import/images/tiff_decoder.h"
#include "images/byte_reader.h"

namespace brisle::import::tiff {
namespace {

using namespace bytes;

constexpr std::uint32_t MAX_DIRECTORY_ENTRIES = 4096;
constexpr std::uint32_t MAX_ENTRY_VALUES = 4'194'304;
// Allowance on top of the file size for the number of values kept from one directory.
constexpr std::uint64_t EXTRA_DIRECTORY_VALUES = 65'536;
constexpr double MAX_SAFE_INTEGER = 9007199254740991.0;

// Bytes per value of a numeric type; 0 for ASCII and unknown types.
unsigned typeSize(std::uint16_t type) {
  switch (type) {
    case 1:
    case 6:
    case 7:
      return 1;
    case 3:
    case 8:
      return 2;
    case 4:
    case 9:
    case 11:
    case 13:
      return 4;
    case 5:
    case 10:
    case 12:
    case 16:
    case 17:
    case 18:
      return 8;
    default:
      return 0;
  }
}

// `type` must be one that typeSize accepts, because everything not listed here is read as a 64-bit
// integer.
double readValue(ByteSpan data, std::uint64_t at, std::uint16_t type, bool little) {
  switch (type) {
    case 1:
    case 7:
      return u8(data, at);
    case 6:
      return static_cast<std::int8_t>(u8(data, at));
    case 3:
      return u16(data, at, little);
    case 8:
      return static_cast<std::int16_t>(u16(data, at, little));
    case 4:
    case 13:
      return u32(data, at, little);
    case 9:
      return static_cast<std::int32_t>(u32(data, at, little));
    case 5:
    case 10: {
      const std::uint32_t numerator = u32(data, at, little);
      const std::uint32_t denominator = u32(data, at + 4, little);
      // A zero denominator gives 0, so no infinity or NaN comes from a fraction.
      if (denominator == 0) return 0;
      if (type == 10)
        return static_cast<double>(static_cast<std::int32_t>(numerator)) /
               static_cast<std::int32_t>(denominator);
      return static_cast<double>(numerator) / denominator;
    }
    case 11: {
      const std::uint32_t raw = u32(data, at, little);
      float value;
      std::memcpy(&value, &raw, sizeof value);
      return value;
    }
    case 12: {
      // The low half comes first in little-endian files and second in big-endian ones.
      const std::uint64_t low = u32(data, at + (little ? 0 : 4), little);
      const std::uint64_t high = u32(data, at + (little ? 4 : 0), little);
      const std::uint64_t raw = (high << 32) | low;
      double value;
      std::memcpy(&value, &raw, sizeof value);
      return value;
    }
    default: {  // 64-bit integers: the low half, unless the high half is in use
      const std::uint32_t low = u32(data, at + (little ? 0 : 4), little);
      const std::uint32_t high = u32(data, at + (little ? 4 : 0), little);
      return high != 0 ? MAX_SAFE_INTEGER : static_cast<double>(low);
    }
  }
}

}  // namespace

double Directory::first(std::uint16_t tag, double fallback) const {
  const auto found = entries.find(tag);
  return found == entries.end() || found->second.empty() ? fallback : found->second.front();
}

// The pointer leads into `entries` and is valid only as long as the Directory and that entry
// exist.
const std::vector<double>* Directory::values(std::uint16_t tag) const {
  const auto found = entries.find(tag);
  return found == entries.end() ? nullptr : &found->second;
}

Directory readDirectory(std::span<const std::uint8_t> data) {
  Directory directory;
  try {
    if (matches(data, 0, "II")) {
      directory.littleEndian = true;
    } else if (matches(data, 0, "MM")) {
      directory.littleEndian = false;
    } else {
      throw TiffError("Not a TIFF file.");
    }
    const bool little = directory.littleEndian;
    const std::uint16_t magic = u16(data, 2, little);
    if (magic == 43) throw TiffError("BigTIFF files are not supported.");
    if (magic != 42) throw TiffError("Not a TIFF file.");
    const std::uint64_t start = u32(data, 4, little);
    const std::uint16_t count = u16(data, start, little);
    if (count < 1 || count > MAX_DIRECTORY_ENTRIES) throw TiffError("TIFF directory is invalid.");
    // Entries may point at the same bytes, so their total is bounded as well: a 1,000-byte file
    // can yield at most 66,536 values.
    std::uint64_t valueBudget = data.size() + EXTRA_DIRECTORY_VALUES;
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::uint64_t entry = start + 2 + 12ull * i;
      const std::uint16_t tag = u16(data, entry, little);
      const std::uint16_t type = u16(data, entry + 2, little);
      const std::uint32_t valueCount = u32(data, entry + 4, little);
      const unsigned size = typeSize(type);
      if (size == 0 || valueCount == 0 || valueCount > MAX_ENTRY_VALUES) continue;
      const std::uint64_t length = static_cast<std::uint64_t>(size) * valueCount;
      // Values of up to four bytes sit in the entry itself, longer ones at the offset stored
      // there. Two 16-bit values are inline; three take six bytes and are not.
      const std::uint64_t at = length <= 4 ? entry + 8 : u32(data, entry + 8, little);
      if (!fits(data, at, length) || valueCount > valueBudget) continue;
      valueBudget -= valueCount;
      std::vector<double> values;
      values.reserve(valueCount);
      for (std::uint32_t v = 0; v < valueCount; ++v)
        values.push_back(readValue(data, at + static_cast<std::uint64_t>(v) * size, type, little));
      // If a tag occurs again, the later usable entry replaces the earlier one.
      directory.entries[tag] = std::move(values);
    }
  } catch (const ShortRead&) {
    throw TiffError("TIFF data is truncated.");
  }
  return directory;
}

}  // namespace brisle::import::tiff
