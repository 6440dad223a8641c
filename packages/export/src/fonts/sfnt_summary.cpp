/*
 * Reads the table directory of a single font or of one collection face, then gathers the metrics
 * and the name that embedding needs. readTables drops entries that reach outside the file, so the
 * table helpers can cut their spans without another check, provided they get the same bytes.
 * parseSfnt insists on head, maxp, hhea and hmtx, while OS/2, post and name only refine defaults.
 * Inside a table, FontDataReader stops reads past its end.
 */
#include "brisle/export/sfnt_summary.h"

#include <cmath>

#include "font_data_reader.h"

namespace brisle::exporter {

namespace {

constexpr std::uint32_t COLLECTION_TAG = 0x74746366;  // "ttcf"
constexpr std::uint32_t CFF_FLAVOUR = 0x4F54544F;     // "OTTO"

// A single font has its directory at 0. A collection lists one 32-bit offset per face from byte
// 12, so face 2 is looked up at byte 20. Negative indexes select face 0.
std::size_t directoryOffset(const FontDataReader& font, int faceIndex) {
  if (font.u32(0) != COLLECTION_TAG) return 0;
  if (faceIndex < 0) faceIndex = 0;
  return font.u32(12 + 4 * static_cast<std::size_t>(faceIndex));
}

std::span<const std::uint8_t> requiredTable(std::span<const std::uint8_t> bytes,
                                            const TableDirectory& tables, std::string_view tag) {
  const auto found = tables.find(tag);
  if (found == tables.end()) {
    throw FontFormatError("Font is missing required '" + std::string(tag) + "' table");
  }
  return bytes.subspan(found->second.offset, found->second.length);
}

std::optional<std::span<const std::uint8_t>> optionalTable(std::span<const std::uint8_t> bytes,
                                                           const TableDirectory& tables,
                                                           std::string_view tag) {
  const auto found = tables.find(tag);
  if (found == tables.end()) return std::nullopt;
  return bytes.subspan(found->second.offset, found->second.length);
}

// Accepts printable ASCII apart from the space, the PDF delimiters and #. The parameter is wide so
// that a UTF-16 unit is tested before it is narrowed to a char.
bool isNameCharacter(char32_t c) {
  if (c < 0x21 || c > 0x7E) return false;
  return std::string_view("()<>[]{}/%#").find(static_cast<char>(c)) == std::string_view::npos;
}

// The first name ID 6 record that still has text once everything a PDF name
// would have to escape is removed.
std::string postscriptNameOf(std::optional<std::span<const std::uint8_t>> table) {
  constexpr const char* FALLBACK = "BrisleFont";
  if (!table) return FALLBACK;
  const FontDataReader name(*table);
  if (!name.has(0, 6)) return FALLBACK;
  const std::uint16_t count = name.u16(2);
  const std::size_t storage = name.u16(4);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t record = 6 + i * 12;
    // A truncated record ends the search, since later ones lie even further out; a record whose
    // text is out of range is only skipped.
    if (!name.has(record, 12)) break;
    if (name.u16(record + 6) != 6) continue;
    const std::uint16_t platform = name.u16(record);
    const std::size_t length = name.u16(record + 8);
    const std::size_t start = storage + name.u16(record + 10);
    if (!name.has(start, length)) continue;
    std::string text;
    if (platform == 3 || platform == 0) {
      // Text on these platforms is UTF-16 with the high byte first. Requiring at + 1 < length
      // ignores an odd trailing byte.
      for (std::size_t at = 0; at + 1 < length; at += 2) {
        const char32_t unit = name.u16(start + at);
        if (isNameCharacter(unit)) text += static_cast<char>(unit);
      }
    } else {
      for (std::size_t at = 0; at < length; ++at) {
        const char32_t byte = name.u8(start + at);
        if (isNameCharacter(byte)) text += static_cast<char>(byte);
      }
    }
    if (!text.empty()) return text;
  }
  return FALLBACK;
}

}  // namespace

TableDirectory readTables(std::span<const std::uint8_t> bytes, int faceIndex) {
  const FontDataReader font(bytes);
  const std::size_t directory = directoryOffset(font, faceIndex);
  const std::uint16_t count = font.u16(directory + 4);
  TableDirectory tables;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t record = directory + 12 + i * 16;
    const auto tag = font.bytes(record, 4);
    // Table offsets count from the start of the file, even for a collection face, so directory is
    // not added to them.
    TableLocation location{font.u32(record + 8), font.u32(record + 12)};
    if (!font.has(location.offset, location.length)) continue;
    // If a tag occurs twice, the first entry that fits the file is kept.
    tables.emplace(std::string(tag.begin(), tag.end()), location);
  }
  return tables;
}

std::optional<std::span<const std::uint8_t>> getTable(std::span<const std::uint8_t> bytes,
                                                      std::string_view tag, int faceIndex) {
  return optionalTable(bytes, readTables(bytes, faceIndex), tag);
}

SfntSummary parseSfnt(std::span<const std::uint8_t> bytes, int faceIndex) {
  const FontDataReader font(bytes);
  SfntSummary info;
  info.tables = readTables(bytes, faceIndex);
  const FontDataReader head(requiredTable(bytes, info.tables, "head"));
  const FontDataReader maxp(requiredTable(bytes, info.tables, "maxp"));
  const FontDataReader hhea(requiredTable(bytes, info.tables, "hhea"));
  const FontDataReader hmtx(requiredTable(bytes, info.tables, "hmtx"));

  // Only the CFF flavour tag selects Cff; every other value is treated as TrueType.
  info.outlines = font.u32(directoryOffset(font, faceIndex)) == CFF_FLAVOUR ? OutlineKind::Cff
                                                                            : OutlineKind::TrueType;
  info.unitsPerEm = head.u16(18);
  info.bbox = {head.s16(36), head.s16(38), head.s16(40), head.s16(42)};
  info.numGlyphs = maxp.u16(4);
  info.ascender = hhea.s16(4);
  info.descender = hhea.s16(6);
  const std::size_t longMetrics = hhea.u16(34);

  info.advances.resize(static_cast<std::size_t>(info.numGlyphs));
  // Without long metrics the advances stay 0; the test also keeps longMetrics - 1 from wrapping
  // below zero.
  if (longMetrics > 0) {
    for (std::size_t glyph = 0; glyph < info.advances.size(); ++glyph) {
      // Glyphs past the last long metric share its advance: with longMetrics = 3, glyph 7 reads at
      // byte 8, like glyph 2.
      info.advances[glyph] = hmtx.u16(4 * std::min(glyph, longMetrics - 1));
    }
  }

  // An estimate of 70 percent of the ascender, so 950 gives 665. It holds unless an OS/2 table of
  // version 2 or later supplies the real value.
  info.capHeight = static_cast<int>(std::floor(info.ascender * 0.7 + 0.5));
  if (const auto table = optionalTable(bytes, info.tables, "OS/2")) {
    const FontDataReader os2(*table);
    // Older OS/2 tables can be shorter, so each field is tested for presence and a missing one
    // leaves the earlier value in place.
    if (os2.has(4, 2)) info.weight = os2.u16(4);
    if (os2.size() >= 90 && os2.u16(0) >= 2) info.capHeight = os2.s16(88);
    if (info.ascender == 0 && os2.has(68, 2)) info.ascender = os2.s16(68);
    if (info.descender == 0 && os2.has(70, 2)) info.descender = os2.s16(70);
  }
  if (const auto table = optionalTable(bytes, info.tables, "post")) {
    const FontDataReader post(*table);
    if (post.has(0, 16)) {
      // The angle is a 16.16 fixed-point number: -786432 / 65536 is -12 degrees.
      info.italicAngle = post.s32(4) / 65536.0;
      info.isFixedPitch = post.u32(12) != 0;
    }
  }
  info.postscriptName = postscriptNameOf(optionalTable(bytes, info.tables, "name"));
  return info;
}

}  // namespace brisle::exporter
