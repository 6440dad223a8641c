// The character map read backwards: which character a glyph stands for, for
// glyphs whose source text is unknown.

#include "brisle/export/sfnt_summary.h"
#include "font_data_reader.h"

namespace brisle::exporter {

namespace {

// A valid map lists every code point at most once, so no real subtable needs
// more steps than there are code points; damaged ones with overlapping
// ranges stop here instead of running for minutes.
constexpr std::size_t CODE_POINT_BUDGET = 0x110000;

// Ranks a subtable: format 12 beats format 4, and a format 4 table with a non-zero encoding on
// platform 0 or 3 beats other format 4 tables. A score of 0 means the format is not read here.
int subtableScore(std::uint16_t format, std::uint16_t platform, std::uint16_t encoding) {
  if (format == 12) return 3;
  if (format == 4) return (platform == 3 || platform == 0) && encoding != 0 ? 2 : 1;
  return 0;
}

class ReverseMap {
 public:
  explicit ReverseMap(std::unordered_map<std::uint32_t, char32_t>& out) : out_(out) {}

  // False once the budget is spent.
  bool add(char32_t codePoint, std::uint32_t glyph) {
    // Unmapped code points count as steps too, so ranges that lead only to glyph 0 still use up
    // the budget.
    if (steps_++ >= CODE_POINT_BUDGET) return false;
    // emplace leaves an existing entry alone, so when several characters share a glyph the first
    // one listed is kept.
    if (glyph != 0) out_.emplace(glyph, codePoint);
    return true;
  }

 private:
  std::unordered_map<std::uint32_t, char32_t>& out_;
  std::size_t steps_ = 0;
};

void readFormat12(const FontDataReader& table, ReverseMap& map) {
  const std::uint32_t groups = table.u32(12);
  for (std::uint32_t i = 0; i < groups; ++i) {
    const std::size_t group = 16 + std::size_t(i) * 12;
    const std::uint32_t start = table.u32(group);
    const std::uint32_t end = table.u32(group + 4);
    const std::uint32_t startGlyph = table.u32(group + 8);
    if (end < start) continue;
    // Limits a group to 65536 code points; adding 1 after the minimum also keeps a full 32-bit
    // range from wrapping to 0.
    const std::uint32_t count = std::min<std::uint32_t>(end - start, 65535) + 1;
    for (std::uint32_t k = 0; k < count; ++k) {
      if (!map.add(start + k, startGlyph + k)) return;
    }
  }
}

// Four parallel arrays describe the segments, with two bytes of padding after the end codes, hence
// the + 2 in startCodes.
void readFormat4(const FontDataReader& table, ReverseMap& map) {
  const std::size_t segmentsX2 = table.u16(6);
  const std::size_t endCodes = 14;
  const std::size_t startCodes = endCodes + segmentsX2 + 2;
  const std::size_t deltas = startCodes + segmentsX2;
  const std::size_t rangeOffsets = deltas + segmentsX2;
  for (std::size_t segment = 0; segment < segmentsX2 / 2; ++segment) {
    const std::uint32_t end = table.u16(endCodes + 2 * segment);
    const std::uint32_t start = table.u16(startCodes + 2 * segment);
    const std::uint16_t delta = table.u16(deltas + 2 * segment);
    const std::size_t rangeOffsetAt = rangeOffsets + 2 * segment;
    const std::uint16_t rangeOffset = table.u16(rangeOffsetAt);
    // code is 32 bits wide, so the loop still ends when end is 0xFFFF. That value closes the
    // segment list and is not mapped.
    for (std::uint32_t code = start; code <= end; ++code) {
      if (code == 0xFFFF) continue;
      std::uint32_t glyph = 0;
      if (rangeOffset == 0) {
        // The delta wraps modulo 65536, which lets it act as a negative number: code 65 with delta
        // 65507 gives glyph 36.
        glyph = (code + delta) & 0xFFFF;
      } else {
        // The range offset counts from its own position in the table: rangeOffsetAt = 40,
        // rangeOffset = 8 and the third code of the segment give 40 + 8 + 4 = 52. A position
        // outside the table counts as unmapped, so later segments are still read.
        const std::size_t at = rangeOffsetAt + rangeOffset + 2 * (code - start);
        glyph = table.has(at, 2) ? table.u16(at) : 0;
        if (glyph != 0) glyph = (glyph + delta) & 0xFFFF;
      }
      if (!map.add(code, glyph)) return;
    }
  }
}

}  // namespace

std::unordered_map<std::uint32_t, char32_t> reverseCmap(std::span<const std::uint8_t> bytes,
                                                        int faceIndex) {
  std::unordered_map<std::uint32_t, char32_t> out;
  try {
    const auto cmap = getTable(bytes, "cmap", faceIndex);
    if (!cmap) return out;
    const FontDataReader table(*cmap);
    const std::uint16_t count = table.u16(2);
    int bestScore = 0;
    std::size_t bestOffset = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t record = 4 + i * 8;
      const std::uint32_t offset = table.u32(record + 4);
      if (!table.has(offset, 2)) continue;
      const int score = subtableScore(table.u16(offset), table.u16(record), table.u16(record + 2));
      // The strict comparison keeps the earliest subtable among equal scores.
      if (score > bestScore) {
        bestScore = score;
        bestOffset = offset;
      }
    }
    if (bestScore == 0) return out;
    // The view runs to the end of the cmap table, because the subtable's own length field is not
    // consulted.
    const FontDataReader subtable(cmap->subspan(bestOffset));
    ReverseMap map(out);
    if (subtable.u16(0) == 12) {
      readFormat12(subtable, map);
    } else {
      readFormat4(subtable, map);
    }
  } catch (const FontFormatError&) {
    // A damaged map still answers for what it listed before the damage.
  }
  return out;
}

}  // namespace brisle::exporter
