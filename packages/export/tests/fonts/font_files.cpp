/*
 * Builds font files byte by byte for the export tests, and loads the bundled ones from disk.
 * Synthetic faces become a map of tables, which is then laid out as a single font: a directory
 * first, then the table data. A test can change or erase tables in that map between the two steps
 * to get a damaged font. Collections take finished fonts apart again and lay their tables out
 * anew, because offsets count from the start of the file. CFF tables are built separately and join
 * a face as ready-made bytes.
 */
#include "font_files.h"

#include "brisle/typeset/fonts/bundled_font_files.h"

namespace brisle::exporter::testing {

typeset::FontBytes builtInFont(const std::string& file) {
  return typeset::readFontFile(typeset::bundledFontsDir() + "/" + file);
}

// Font files are big-endian, so the high byte goes first whatever the host's byte order.
void putU16(Bytes& out, std::uint16_t value) {
  out.push_back(std::uint8_t(value >> 8));
  out.push_back(std::uint8_t(value));
}

void putU32(Bytes& out, std::uint32_t value) {
  putU16(out, std::uint16_t(value >> 16));
  putU16(out, std::uint16_t(value));
}

namespace {

// Overwrites four bytes that must already exist; used to fill in values whose place was reserved
// earlier.
void setU32(Bytes& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out[at + i] = std::uint8_t(value >> (24 - 8 * i));
}

std::uint32_t getU32(const Bytes& bytes, std::size_t at) {
  return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
         std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// Counts from the start of the whole buffer, so it aligns a table only if the data before it began
// on a multiple of four.
void pad4(Bytes& out) {
  while (out.size() % 4)
    out.push_back(0);
}

// Writes a table directory at the end of `out` for tables that follow at
// `tablesStart` (absolute offsets), returning where each table must go.
void appendDirectory(Bytes& out, const Tables& tables, std::uint32_t flavour,
                     std::size_t tablesStart) {
  putU32(out, flavour);
  putU16(out, std::uint16_t(tables.size()));
  // These three fields are the binary search hints of the sfnt header, left at zero.
  putU16(out, 0);
  putU16(out, 0);
  putU16(out, 0);
  std::size_t offset = tablesStart;
  for (const auto& [tag, data] : tables) {
    // Tags must be exactly four characters, or the 16-byte records shift. The map iterates in tag
    // order, which is the order the format asks for.
    out.insert(out.end(), tag.begin(), tag.end());
    putU32(out, 0);  // checksum, not read by anyone here
    putU32(out, std::uint32_t(offset));
    putU32(out, std::uint32_t(data.size()));
    // Must round up just as pad4 does: a 54-byte table moves the next offset on by 56, while its
    // recorded length stays 54.
    offset += (data.size() + 3) / 4 * 4;
  }
}

// Walks the map in the same order as appendDirectory, so the data lands at the offsets already
// written.
void appendTables(Bytes& out, const Tables& tables) {
  for (const auto& [tag, data] : tables) {
    out.insert(out.end(), data.begin(), data.end());
    pad4(out);
  }
}

// Reads the directory at the start of a single font, without bounds checks; it does not accept a
// collection.
Tables tablesOf(const Bytes& font) {
  Tables tables;
  const std::size_t count = std::size_t(font[4]) << 8 | font[5];
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t record = 12 + 16 * i;
    const std::string tag(font.begin() + record, font.begin() + record + 4);
    const std::uint32_t offset = getU32(font, record + 8), length = getU32(font, record + 12);
    tables[tag] = Bytes(font.begin() + offset, font.begin() + offset + length);
  }
  return tables;
}

}  // namespace

// The data starts after a 12-byte header and 16 bytes per table, at 124 for seven tables.
Bytes sfntFile(const Tables& tables, std::uint32_t flavour) {
  Bytes out;
  appendDirectory(out, tables, flavour, 12 + 16 * tables.size());
  appendTables(out, tables);
  return out;
}

Bytes collectionFile(const std::vector<Bytes>& fonts) {
  Bytes out = {'t', 't', 'c', 'f'};
  putU32(out, 0x00010000);
  putU32(out, std::uint32_t(fonts.size()));
  // Offsets are reserved as zeros here, since each font's position is known only once the one
  // before it is written. With two fonts the first directory starts at 12 + 8 = 20.
  const std::size_t offsetsAt = out.size();
  for (std::size_t i = 0; i < fonts.size(); ++i)
    putU32(out, 0);
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    pad4(out);
    const Tables tables = tablesOf(fonts[i]);
    setU32(out, offsetsAt + 4 * i, std::uint32_t(out.size()));
    const std::size_t directoryStart = out.size();
    // The table start includes directoryStart because table offsets in a collection count from the
    // start of the file, not of the font.
    appendDirectory(out, tables, getU32(fonts[i], 0), directoryStart + 12 + 16 * tables.size());
    appendTables(out, tables);
  }
  return out;
}

// Fills in only the fields the tests need, at their fixed OpenType offsets; the rest stays zero.
Tables syntheticTables(const SyntheticFace& face) {
  Tables tables;
  Bytes head(54, 0);
  head[18] = std::uint8_t(face.unitsPerEm >> 8);
  head[19] = std::uint8_t(face.unitsPerEm);
  setU32(head, 12, 0x5F0F3CF5);  // magic
  for (int i = 0; i < 4; ++i) {
    // The cast turns a negative value into its two's complement bits before the shift: -50 is
    // FFCE, stored as FF then CE.
    head[36 + 2 * i] = std::uint8_t(std::uint16_t(face.bbox[i]) >> 8);
    head[37 + 2 * i] = std::uint8_t(face.bbox[i]);
  }
  tables["head"] = head;

  Bytes maxp;
  // Version 0.5, the short form that ends after the glyph count.
  putU32(maxp, 0x00005000);
  putU16(maxp, std::uint16_t(face.advances.size()));
  tables["maxp"] = maxp;

  Bytes hhea(36, 0);
  hhea[1] = 1;
  hhea[4] = std::uint8_t(std::uint16_t(face.ascender) >> 8);
  hhea[5] = std::uint8_t(face.ascender);
  hhea[6] = std::uint8_t(std::uint16_t(face.descender) >> 8);
  hhea[7] = std::uint8_t(face.descender);
  // One long metric per glyph, matching the four-byte hmtx records written below.
  hhea[34] = std::uint8_t(face.advances.size() >> 8);
  hhea[35] = std::uint8_t(face.advances.size());
  tables["hhea"] = hhea;

  Bytes hmtx;
  for (std::uint16_t advance : face.advances) {
    putU16(hmtx, advance);
    putU16(hmtx, 0);
  }
  tables["hmtx"] = hmtx;

  if (face.hasOs2) {
    Bytes os2(96, 0);
    os2[1] = std::uint8_t(face.os2Version);
    os2[4] = std::uint8_t(face.weight >> 8);
    os2[5] = std::uint8_t(face.weight);
    os2[88] = std::uint8_t(std::uint16_t(face.capHeight) >> 8);
    os2[89] = std::uint8_t(face.capHeight);
    tables["OS/2"] = os2;
  }
  if (face.hasPost) {
    Bytes post;
    // Version 3 carries no glyph names, so the fixed 32 bytes are the whole table.
    putU32(post, 0x00030000);
    putU32(post, std::uint32_t(face.italicAngle));
    putU32(post, 0);
    putU32(post, face.fixedPitch ? 1 : 0);
    putU32(post, 0);
    putU32(post, 0);
    putU32(post, 0);
    putU32(post, 0);
    tables["post"] = post;
  }
  Bytes strings;
  Bytes name;
  putU16(name, 0);
  putU16(name, std::uint16_t(face.postscriptNames.size()));
  // Where the strings begin: after the 6-byte header and 12 bytes per record. Each record's own
  // offset counts from there.
  putU16(name, std::uint16_t(6 + 12 * face.postscriptNames.size()));
  for (const auto& [platform, text] : face.postscriptNames) {
    const std::size_t start = strings.size();
    for (char c : text) {
      // A zero before each character makes UTF-16BE, which holds for ASCII text only.
      if (platform == 0 || platform == 3) strings.push_back(0);
      strings.push_back(std::uint8_t(c));
    }
    putU16(name, platform);
    putU16(name, platform == 3 ? 1 : 0);
    putU16(name, platform == 3 ? 0x409 : 0);
    putU16(name, 6);
    putU16(name, std::uint16_t(strings.size() - start));
    putU16(name, std::uint16_t(start));
  }
  name.insert(name.end(), strings.begin(), strings.end());
  tables["name"] = name;
  if (!face.cff.empty()) tables["CFF "] = face.cff;
  return tables;
}

Bytes syntheticFont(const SyntheticFace& face) {
  // The flavour follows cffFlavour alone, so a face can claim CFF outlines without having a CFF
  // table.
  return sfntFile(syntheticTables(face), face.cffFlavour ? 0x4F54544F : 0x00010000);
}

namespace {

void putIndex(Bytes& out, const std::vector<Bytes>& elements) {
  putU16(out, std::uint16_t(elements.size()));
  // An empty INDEX is only its two-byte count, a size that cffTable relies on.
  if (elements.empty()) return;
  out.push_back(4);  // 32-bit offsets keep the arithmetic simple
  // Offsets count from the byte before the data, so the first is 1, and there is one more offset
  // than there are elements.
  std::uint32_t offset = 1;
  putU32(out, offset);
  for (const Bytes& element : elements)
    putU32(out, offset += std::uint32_t(element.size()));
  for (const Bytes& element : elements)
    out.insert(out.end(), element.begin(), element.end());
}

void putDictInt(Bytes& out, std::uint32_t value) {
  // The five-byte integer form takes the same space for any value.
  out.push_back(29);
  putU32(out, value);
}

}  // namespace

Bytes cffTable(int glyphs, bool cidKeyed, const Bytes& charset, int charsetOffset) {
  // Top DICT with fixed-size operands, so its size is known before the
  // offsets it holds.
  auto topDict = [&](std::uint32_t charsetAt, std::uint32_t charStringsAt) {
    Bytes dict;
    if (cidKeyed) {
      // 28 introduces a two-byte operand: 1 × 256 + 135 = 391. ROS has to come first, as it marks
      // the font as CID-keyed.
      dict.insert(dict.end(), {28, 1, 135, 28, 1, 136, 139, 12, 30});  // ROS 391 392 0
    }
    if (charsetOffset >= 0) {
      // Small integers take one byte, the value plus 139, so charset 2 is written as 141.
      dict.push_back(std::uint8_t(139 + charsetOffset));
    } else {
      putDictInt(dict, charsetAt);
    }
    dict.push_back(15);
    putDictInt(dict, charStringsAt);
    dict.push_back(17);
    return dict;
  };
  Bytes header = {1, 0, 4, 4};
  Bytes names;
  putIndex(names, {Bytes{'T', 'e', 's', 't'}});
  // A trial run with zero offsets gives the real size, because the operand widths do not depend on
  // the values.
  const std::size_t dictSize = topDict(0, 0).size();
  const std::size_t topIndexSize = 2 + 1 + 8 + dictSize;
  // Adds two bytes each for the empty string and subroutine INDEXes. A name-keyed table has 4 + 15
  // + 23 + 4, so its charset starts at 46.
  const std::size_t charsetAt = header.size() + names.size() + topIndexSize + 2 + 2;
  const std::size_t charStringsAt = charsetAt + (charsetOffset >= 0 ? 0 : charset.size());
  Bytes out = header;
  out.insert(out.end(), names.begin(), names.end());
  putIndex(out, {topDict(std::uint32_t(charsetAt), std::uint32_t(charStringsAt))});
  putIndex(out, {});  // strings
  putIndex(out, {});  // global subroutines
  if (charsetOffset < 0) out.insert(out.end(), charset.begin(), charset.end());
  putIndex(out, std::vector<Bytes>(std::size_t(glyphs), Bytes{14}));  // endchar
  return out;
}

}  // namespace brisle::exporter::testing
