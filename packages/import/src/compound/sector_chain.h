#pragma once

// The sector layer of the compound file reader: the input seen as numbered
// sectors, and the walk along an allocation-table chain. Both are where
// hostile input is stopped, so they check everything: a sector number is
// read only when it lies inside the file, and a chain walk ends at the
// number of sectors its caller can use, at ENDOFCHAIN, or with an error at
// a number outside its table or at the first sector it meets twice.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace brisle::import::cfb {

// Sector numbers at or above this one are markers, not sectors.
inline constexpr std::uint32_t FIRST_SPECIAL_SECTOR = 0xFFFFFFFA;
inline constexpr std::uint32_t END_OF_CHAIN = 0xFFFFFFFE;
inline constexpr std::uint32_t NO_STREAM = 0xFFFFFFFF;
inline constexpr std::uint32_t MINI_SECTOR_SIZE = 64;

inline std::uint16_t readU16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 2) return 0xFFFF;
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// Entries past the end read as FREESECT/NOSTREAM (all bits set), which every
// caller treats as "no further sector".
inline std::uint32_t readU32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 4) return NO_STREAM;
  return static_cast<std::uint32_t>(bytes[offset]) |
         (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

// The file as sectors: sector n occupies bytes (n + 1)·S to (n + 2)·S, the
// last one cut at the end of the file; the header takes the place of
// sector −1.
class SectorFile {
 public:
  SectorFile(std::span<const std::uint8_t> bytes, unsigned sectorShift);

  std::span<const std::uint8_t> bytes() const { return bytes_; }
  std::uint64_t sectorSize() const { return sectorSize_; }
  std::uint64_t sectorCount() const { return sectorCount_; }

  // The sector's bytes, or CfbError "Sector {n} out of range".
  std::span<const std::uint8_t> sector(std::uint32_t number) const;

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t sectorSize_;
  std::uint64_t sectorCount_;
};

// Remembers which table entries the current walk has passed. Marks are
// generation stamps, so a new walk costs nothing however large the table.
class ChainMarks {
 public:
  void startWalk(std::size_t tableSize);
  // False when the entry was already marked during this walk.
  bool mark(std::uint32_t entry);

 private:
  std::vector<std::uint32_t> stamps_;
  std::uint32_t generation_ = 0;
};

// The sectors of the chain that starts at `start`, at most `maxSectors` of
// them. Errors name the chain: "{name}: sector {n} out of range" and
// "{name}: cycle in sector chain".
std::vector<std::uint32_t> walkChain(std::span<const std::uint32_t> table, std::uint32_t start,
                                     std::uint64_t maxSectors, std::string_view name,
                                     ChainMarks& marks);

// Number of units of `unit` bytes that hold `size` bytes.
inline std::uint64_t unitsFor(std::uint64_t size, std::uint64_t unit) {
  return size / unit + (size % unit != 0 ? 1 : 0);
}

}  // namespace brisle::import::cfb
