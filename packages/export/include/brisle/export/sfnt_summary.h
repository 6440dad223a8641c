#pragma once

// Small OpenType readers for embedding faces in PDF (and for the SVG
// exporter's units per em): the table directory, the metrics and names a
// font descriptor needs, the character map read backwards, and the glyph to
// CID map of CID-keyed CFF outlines.
//
// Font bytes are untrusted. Every read is bounds-checked: a read past the
// end of the data throws FontFormatError, except in reverseCmap, which keeps
// what it read before the damage. Tables that lie outside the file are
// treated as absent.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brisle::exporter {

// A font that cannot be embedded; what() is the user-facing message.
class FontFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class OutlineKind { TrueType, Cff };

struct TableLocation {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};
using TableDirectory = std::map<std::string, TableLocation, std::less<>>;

// Lengths are font units; italicAngle is degrees.
struct SfntSummary {
  OutlineKind outlines = OutlineKind::TrueType;
  TableDirectory tables;
  int unitsPerEm = 1000;
  std::array<int, 4> bbox{};  // xMin, yMin, xMax, yMax
  int numGlyphs = 0;
  int ascender = 0;
  int descender = 0;
  int capHeight = 0;
  double italicAngle = 0;
  int weight = 400;
  bool isFixedPitch = false;
  std::string postscriptName;
  std::vector<std::uint16_t> advances;  // per glyph id
};

// `faceIndex` picks the face of a collection ("ttcf"); it is ignored for a
// single font. Throws FontFormatError "Font is missing required 'head'
// table" (or 'maxp', 'hhea', 'hmtx') and for truncated data.
SfntSummary parseSfnt(std::span<const std::uint8_t> bytes, int faceIndex = 0);
TableDirectory readTables(std::span<const std::uint8_t> bytes, int faceIndex = 0);
std::optional<std::span<const std::uint8_t>> getTable(std::span<const std::uint8_t> bytes,
                                                      std::string_view tag, int faceIndex = 0);

// Glyph id → the first code point the best Unicode subtable maps to it;
// glyph 0 is never listed.
std::unordered_map<std::uint32_t, char32_t> reverseCmap(std::span<const std::uint8_t> bytes,
                                                        int faceIndex = 0);

// Glyph id → CID of CID-keyed CFF outlines (the bare `CFF ` table); nothing
// for name-keyed CFF. Throws FontFormatError for damaged data.
std::optional<std::vector<std::uint32_t>> cffGidToCid(std::span<const std::uint8_t> cff);

}  // namespace brisle::exporter
