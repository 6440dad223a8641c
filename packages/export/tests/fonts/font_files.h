#pragma once

// Font files for the embedding tests: the built-in fonts as the build copied
// them, small synthetic OpenType files for what no real font shows, a
// collection made of real faces, and bare CFF tables with chosen charsets.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "brisle/typeset/fonts/font_registry.h"

namespace brisle::exporter::testing {

using Bytes = std::vector<std::uint8_t>;
using Tables = std::map<std::string, Bytes>;

typeset::FontBytes builtInFont(const std::string& file);

void putU16(Bytes& out, std::uint16_t value);
void putU32(Bytes& out, std::uint32_t value);

// Tables by tag in one sfnt with the given flavour ("OTTO" = 0x4F54544F).
Bytes sfntFile(const Tables& tables, std::uint32_t flavour = 0x00010000);
// A collection of whole fonts; each keeps its own copy of its tables.
Bytes collectionFile(const std::vector<Bytes>& fonts);

struct SyntheticFace {
  int unitsPerEm = 1000;
  std::array<std::int16_t, 4> bbox = {-50, -200, 950, 800};
  std::vector<std::uint16_t> advances = {500, 600, 700};  // one long metric per glyph
  int ascender = 800, descender = -200;
  bool hasOs2 = true;
  std::uint16_t os2Version = 4;
  std::uint16_t weight = 400;
  int capHeight = 700;
  bool hasPost = true;
  std::int32_t italicAngle = 0;  // 16.16
  bool fixedPitch = false;
  // name ID 6 records: platform → text (written as UTF-16BE for 0 and 3)
  std::vector<std::pair<std::uint16_t, std::string>> postscriptNames = {{3, "Synthetic-Regular"}};
  bool cffFlavour = false;
  Bytes cff;  // the `CFF ` table, when not empty
};

Tables syntheticTables(const SyntheticFace& face);
Bytes syntheticFont(const SyntheticFace& face);

// A CFF table with `glyphs` one-byte charstrings. CID-keyed ones carry ROS
// and the given charset bytes (format byte included); `charsetOffset` 0–2
// names a predefined charset instead.
Bytes cffTable(int glyphs, bool cidKeyed, const Bytes& charset, int charsetOffset = -1);

}  // namespace brisle::exporter::testing
