/*
 * Turns the bytes of a font file into the metrics and names of FaceInfo. The steps run in order:
 * faceOffsets finds where the faces start, readTableDirectory maps a face's table tags to byte
 * ranges, and readFaceInfo reads those tables. Tables are views into the file's bytes, so the file
 * must outlive the directory. Reader answers none past the end; its results are dereferenced
 * without a test where an earlier size check covers them. Unusable input raises FontError, while
 * optional tables fall back to defaults.
 */
#include "fonts/sfnt_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace brisle::typeset::sfnt {
namespace {

constexpr std::size_t DIRECTORY_HEADER = 12;
constexpr std::size_t TABLE_RECORD = 16;
// The fixed parts of head and hhea; shorter tables are unusable.
constexpr std::size_t HEAD_SIZE = 54;
constexpr std::size_t HHEA_SIZE = 36;
constexpr std::size_t OS2_MIN = 78;
constexpr std::size_t OS2_V2_MIN = 90;
constexpr std::size_t POST_MIN = 12;

[[noreturn]] void tooShort() {
  throw FontError("Not an OpenType font (too short)");
}

// JavaScript's Math.round, which the metric defaults are defined with.
int roundHalfUp(double value) {
  // Halves go up, also below zero: -2.5 gives -2, where std::round gives -3.
  return int(std::floor(value + 0.5));
}

}  // namespace

std::optional<std::uint16_t> Reader::u16(std::size_t offset) const {
  // The first test keeps the subtraction from wrapping, and subtracting avoids the overflow that
  // offset + 2 could have. With 8 bytes, offset 6 is the last that works.
  if (offset > bytes_.size() || bytes_.size() - offset < 2) return std::nullopt;
  return std::uint16_t(bytes_[offset] << 8 | bytes_[offset + 1]);
}

std::optional<std::int16_t> Reader::i16(std::size_t offset) const {
  auto value = u16(offset);
  if (!value) return std::nullopt;
  return std::int16_t(*value);
}

std::optional<std::uint32_t> Reader::u32(std::size_t offset) const {
  if (offset > bytes_.size() || bytes_.size() - offset < 4) return std::nullopt;
  // Widened before shifting, because a byte promoted to int could reach the sign bit at << 24.
  return std::uint32_t(bytes_[offset]) << 24 | std::uint32_t(bytes_[offset + 1]) << 16 |
         std::uint32_t(bytes_[offset + 2]) << 8 | std::uint32_t(bytes_[offset + 3]);
}

std::optional<Bytes> Reader::range(std::size_t offset, std::size_t length) const {
  if (offset > bytes_.size() || bytes_.size() - offset < length) return std::nullopt;
  return bytes_.subspan(offset, length);
}

std::vector<std::size_t> faceOffsets(Bytes file) {
  if (file.size() < DIRECTORY_HEADER) tooShort();
  Reader reader(file);
  const std::uint32_t fileTag = *reader.u32(0);
  if (fileTag == tag("wOFF") || fileTag == tag("wOF2")) {
    throw FontError("WOFF/WOFF2 fonts must be decompressed before registering");
  }
  if (fileTag == tag("OTTO") || fileTag == tag("true") || fileTag == 0x00010000) return {0};
  if (fileTag != tag("ttcf")) throw FontError("Not an OpenType font");

  const std::uint32_t count = *reader.u32(8);
  // Each offset takes 4 bytes, so a count the file cannot hold is a lie.
  if (count > (file.size() - DIRECTORY_HEADER) / 4) tooShort();
  // The offsets are passed on as stored; readTableDirectory checks that a directory fits there.
  std::vector<std::size_t> offsets;
  offsets.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i)
    offsets.push_back(*reader.u32(DIRECTORY_HEADER + 4 * i));
  return offsets;
}

std::optional<Bytes> TableDirectory::table(std::uint32_t tableTag) const {
  auto found = tables.find(tableTag);
  if (found == tables.end()) return std::nullopt;
  return found->second;
}

TableDirectory readTableDirectory(Bytes file, std::size_t faceOffset) {
  Reader reader(file);
  auto flavour = reader.u32(faceOffset);
  auto count = reader.u16(faceOffset + 4);
  // Covers the header and the records at once, so the record reads in the loop below succeed; 10
  // tables need 12 + 160 = 172 bytes.
  if (!flavour || !count || !reader.range(faceOffset, DIRECTORY_HEADER + TABLE_RECORD * *count)) {
    tooShort();
  }
  TableDirectory directory;
  directory.flavour = *flavour;
  for (std::size_t i = 0; i < *count; ++i) {
    const std::size_t record = faceOffset + DIRECTORY_HEADER + TABLE_RECORD * i;
    const std::uint32_t tableTag = *reader.u32(record);
    // Table offsets count from the start of the file, not of the face, so faces of a collection
    // can share tables. A record whose range leaves the file is skipped, and a later one with the
    // same tag can then take its place.
    if (auto bytes = reader.range(*reader.u32(record + 8), *reader.u32(record + 12))) {
      directory.tables.emplace(tableTag, *bytes);  // the first record of a tag wins
    }
  }
  return directory;
}

FaceInfo readFaceInfo(const TableDirectory& directory) {
  auto headTable = directory.table(tag("head"));
  auto hheaTable = directory.table(tag("hhea"));
  if (!headTable || !hheaTable || headTable->size() < HEAD_SIZE || hheaTable->size() < HHEA_SIZE) {
    throw FontError("Font is missing head/hhea tables");
  }
  Reader head(*headTable);
  Reader hhea(*hheaTable);
  FaceInfo info;

  // HarfBuzz shapes a face whose unitsPerEm is out of range with 1000; the
  // metrics must use the same em, and must never divide by zero.
  const int storedUnitsPerEm = *head.u16(18);
  info.unitsPerEm = storedUnitsPerEm >= 16 && storedUnitsPerEm <= 16384 ? storedUnitsPerEm : 1000;
  const int upem = info.unitsPerEm;
  const std::uint16_t macStyle = *head.u16(44);
  const int hheaAscender = *hhea.i16(4);
  const int hheaDescender = *hhea.i16(6);
  const int hheaLineGap = *hhea.i16(8);

  std::optional<Reader> os2;
  if (auto table = directory.table(tag("OS/2")); table && table->size() >= OS2_MIN)
    os2.emplace(*table);

  int ascender = hheaAscender;
  int descender = hheaDescender;
  int lineGap = hheaLineGap;
  info.weight = macStyle & 1 ? 700 : 400;
  info.style = macStyle & 2 ? FontStyle::Italic : FontStyle::Normal;
  // Fractions of the em, in force until OS/2 supplies values; an em of 2048 gives a cap height of
  // 1433.6, rounded to 1434.
  info.capHeight = roundHalfUp(upem * 0.7);
  info.xHeight = roundHalfUp(upem * 0.5);
  info.strikeoutPosition = roundHalfUp(upem * 0.3);
  info.strikeoutThickness = roundHalfUp(upem * 0.05);
  if (os2) {
    const std::uint16_t version = *os2->u16(0);
    const std::uint16_t weightClass = *os2->u16(4);
    const std::uint16_t fsSelection = *os2->u16(62);
    if (weightClass != 0) info.weight = weightClass;
    // OS/2 overrules macStyle even when that clears the italic; bits 0 and 9 (italic and oblique)
    // both count as Italic.
    info.style = fsSelection & (1 | 1 << 9) ? FontStyle::Italic : FontStyle::Normal;
    info.strikeoutThickness = *os2->i16(26);
    info.strikeoutPosition = *os2->i16(28);
    if (fsSelection & 1 << 7) {  // USE_TYPO_METRICS
      ascender = *os2->i16(68);
      descender = *os2->i16(70);
      lineGap = *os2->i16(72);
    }
    const int winAscent = *os2->u16(74);
    const int winDescent = *os2->u16(76);
    if (winAscent + winDescent > 0) {
      // Built from hhea even if the typo metrics were chosen above. With hhea 900, -200, 100 and
      // win 950, 200 the gap is 1200 - 1150 = 50; a taller win box gives 0.
      const int hheaHeight = hheaAscender + std::abs(hheaDescender) + std::max(0, hheaLineGap);
      info.winMetrics =
          WinMetrics{winAscent, winDescent, std::max(0, hheaHeight - (winAscent + winDescent))};
    }
    // Version and length are both checked, since a table may claim version 2 and still end early.
    if (version >= 2 && os2->size() >= OS2_V2_MIN) {
      if (int xHeight = *os2->i16(86); xHeight != 0) info.xHeight = xHeight;
      if (int capHeight = *os2->i16(88); capHeight != 0) info.capHeight = capHeight;
    }
  }
  info.weight = std::clamp(info.weight, 1, 1000);
  info.ascender = ascender;
  // The descender is kept at or below zero; a font that stores 200 gets -200.
  info.descender = descender > 0 ? -descender : descender;
  info.lineGap = lineGap;

  info.underlinePosition = -roundHalfUp(upem * 0.1);
  info.underlineThickness = roundHalfUp(upem * 0.05);
  if (auto table = directory.table(tag("post")); table && table->size() >= POST_MIN) {
    Reader post(*table);
    // A signed 16.16 fixed-point number: 0xFFF40000 is -786432, which gives -12 degrees.
    info.italicAngle = double(std::int32_t(*post.u32(4))) / 65536.0;
    info.underlinePosition = *post.i16(8);
    if (int thickness = *post.i16(10); thickness != 0) info.underlineThickness = thickness;
  }

  info.isCFF = directory.flavour == tag("OTTO") || directory.table(tag("CFF ")) ||
               directory.table(tag("CFF2"));

  std::map<std::uint16_t, std::string> names;
  if (auto table = directory.table(tag("name"))) names = readNames(*table);
  auto name = [&](std::uint16_t id) -> std::string {
    auto found = names.find(id);
    return found == names.end() ? std::string() : found->second;
  };
  // An empty name counts as missing, so the family falls from ID 16 to 1 and then to "Unknown";
  // the two names below can therefore build on it.
  info.family = name(16);
  if (info.family.empty()) info.family = name(1);
  if (info.family.empty()) info.family = "Unknown";
  info.fullName = name(4);
  if (info.fullName.empty()) info.fullName = info.family;
  info.postscriptName = name(6);
  if (info.postscriptName.empty()) {
    for (char c : info.family) {
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') {
        info.postscriptName += c;
      }
    }
  }
  return info;
}

}  // namespace brisle::typeset::sfnt
