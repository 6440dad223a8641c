#pragma once

// Shared fixtures of the font tests: the built-in fonts as the build copied
// them, and a writer of small synthetic OpenType files for the cases no real
// font shows (missing tables, lying directories, odd metrics).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "brisle/typeset/fonts/font_registry.h"

namespace brisle::typeset::testing {

// One built-in file's bytes.
FontBytes builtInFont(const std::string& file);

// A registry holding every built-in face, loaded once per test process.
const HbFontRegistry& builtInRegistry();

// A fresh registry with the given built-in files registered, in order.
std::unique_ptr<HbFontRegistry> registryWith(const std::vector<std::string>& files,
                                             FontRegistryOptions options = {});

// Big-endian byte writing.
void putU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value);
void putU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value);
std::uint32_t getU32(const std::vector<std::uint8_t>& bytes, std::size_t at);

// The fields a synthetic face is made of; tables are written only when set.
struct SyntheticFace {
  int unitsPerEm = 1000;
  std::uint16_t macStyle = 0;
  int ascender = 800, descender = -200, lineGap = 90;
  bool hasOs2 = true;
  std::size_t os2Length = 96;
  std::uint16_t os2Version = 4;
  std::uint16_t weightClass = 400;
  std::uint16_t fsSelection = 0;
  int typoAscender = 750, typoDescender = -250, typoLineGap = 0;
  int winAscent = 900, winDescent = 300;
  int xHeight = 480, capHeight = 660;
  int strikeoutSize = 60, strikeoutPosition = 280;
  bool hasPost = true;
  std::int32_t italicAngle = 0;  // 16.16
  int underlinePosition = -120, underlineThickness = 70;
  std::map<std::uint16_t, std::string> names = {{1, "Synthetic"}, {6, "Synthetic-Regular"}};
  std::map<char32_t, std::uint32_t> cmap;  // written as a format 12 subtable when set
};

// Tables by tag, written into one sfnt with the given flavour.
std::vector<std::uint8_t> sfntFile(const std::map<std::string, std::vector<std::uint8_t>>& tables,
                                   std::uint32_t flavour = 0x00010000);
// The tables of a synthetic face: head, hhea, and OS/2, post, name as set.
std::map<std::string, std::vector<std::uint8_t>> syntheticTables(const SyntheticFace& face);
std::vector<std::uint8_t> syntheticFont(const SyntheticFace& face);

}  // namespace brisle::typeset::testing
