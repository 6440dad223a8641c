/*
 * Maps sector numbers to byte ranges of the file and follows allocation-table chains into lists of
 * sector numbers. A walk first opens a new generation in ChainMarks, then checks and stamps an
 * entry before reading its successor, so one ChainMarks object can serve many walks in turn.
 */
#include "compound/sector_chain.h"

#include <algorithm>
#include <string>

#include "brisle/import/compound/compound_file.h"

namespace brisle::import::cfb {

SectorFile::SectorFile(std::span<const std::uint8_t> bytes, unsigned sectorShift)
    : bytes_(bytes), sectorSize_(std::uint64_t{1} << sectorShift) {
  const std::uint64_t length = bytes.size();
  // With 512-byte sectors, 1300 bytes leave 788 after the header and count as 2 sectors; a file no
  // longer than the header has none.
  sectorCount_ = length > sectorSize_ ? unitsFor(length - sectorSize_, sectorSize_) : 0;
}

std::span<const std::uint8_t> SectorFile::sector(std::uint32_t number) const {
  if (number >= sectorCount_) {
    throw CfbError("Sector " + std::to_string(number) + " out of range");
  }
  // number < sectorCount_ keeps the start inside the file.
  const std::uint64_t start = (std::uint64_t{number} + 1) * sectorSize_;
  // In that 1300-byte file sector 1 starts at 1024 and is cut to 276 bytes.
  const std::uint64_t length = std::min<std::uint64_t>(sectorSize_, bytes_.size() - start);
  return bytes_.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

void ChainMarks::startWalk(std::size_t tableSize) {
  // The stamps grow but do not shrink; new slots hold 0, which no running generation equals.
  if (stamps_.size() < tableSize) stamps_.resize(tableSize, 0);
  ++generation_;
  if (generation_ == 0) {  // wrapped: old stamps could match again
    std::fill(stamps_.begin(), stamps_.end(), 0);
    generation_ = 1;
  }
}

bool ChainMarks::mark(std::uint32_t entry) {
  if (stamps_[entry] == generation_) return false;
  stamps_[entry] = generation_;
  return true;
}

std::vector<std::uint32_t> walkChain(std::span<const std::uint32_t> table, std::uint32_t start,
                                     std::uint64_t maxSectors, std::string_view name,
                                     ChainMarks& marks) {
  std::vector<std::uint32_t> chain;
  marks.startWalk(table.size());
  std::uint32_t current = start;
  // Marks bound the walk by the table size even when maxSectors is larger.
  while (chain.size() < maxSectors && current != END_OF_CHAIN) {
    // The range check must come before mark, which indexes its stamps unchecked.
    if (current >= FIRST_SPECIAL_SECTOR || current >= table.size()) {
      throw CfbError(std::string(name) + ": sector " + std::to_string(current) + " out of range");
    }
    if (!marks.mark(current)) throw CfbError(std::string(name) + ": cycle in sector chain");
    chain.push_back(current);
    current = table[current];
  }
  return chain;
}

}  // namespace brisle::import::cfb
