#pragma once

// The first image file directory of a TIFF file, read into plain numbers.
// Only the numeric types are kept; every value of every entry is bounded
// (per entry and for the whole directory) so a directory cannot make the
// reader allocate more than the file could plausibly describe.

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace brisle::import::tiff {

struct Directory {
  bool littleEndian = true;
  std::map<std::uint16_t, std::vector<double>> entries;

  bool has(std::uint16_t tag) const { return entries.count(tag) != 0; }
  // The first value of a tag, or `fallback` when the tag is absent.
  double first(std::uint16_t tag, double fallback) const;
  const std::vector<double>* values(std::uint16_t tag) const;
};

// Throws TiffError for a file that is not a (classic) TIFF file or whose
// directory cannot be read.
Directory readDirectory(std::span<const std::uint8_t> data);

}  // namespace brisle::import::tiff
