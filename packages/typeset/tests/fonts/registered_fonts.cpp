/*
 * Supplies the font tests with two kinds of fonts: real bundled files and tiny synthetic ones
 * written byte by byte. Real files are read once into a cache that lasts for the whole run, and
 * both the shared registry and the small custom registries are filled from it. A synthetic face is
 * turned into separate tables first, and these are then packed into one font file that can be
 * registered like any other. Numbers are written big-endian, as the format demands.
 */
#include "registered_fonts.h"

#include "brisle/typeset/fonts/bundled_font_files.h"
#include "brisle/typeset/fonts/bundled_fonts.h"

namespace brisle::typeset::testing {

// The lookup inserts an empty entry that is then filled in. If reading throws, the entry stays
// empty and the next call tries again. The map has no lock, so calls must come from one thread at
// a time.
FontBytes builtInFont(const std::string& file) {
  static std::map<std::string, FontBytes> loaded;
  auto& bytes = loaded[file];
  if (!bytes) bytes = readFontFile(bundledFontsDir() + "/" + file);
  return bytes;
}

// Built on the first call and shared by every later one, hence const: a test that needs to add
// fonts has to make a registry of its own.
const HbFontRegistry& builtInRegistry() {
  static const auto registry = [] {
    auto made = std::make_unique<HbFontRegistry>();
    for (const auto& font : BUNDLED_FONTS) {
      made->registerFont(builtInFont(std::string(font.file)), FaceSource::Bundled);
    }
    return made;
  }();
  return *registry;
}

// Files are registered in the order given, which can decide a match, since the first family is the
// last resort.
std::unique_ptr<HbFontRegistry> registryWith(const std::vector<std::string>& files,
                                             FontRegistryOptions options) {
  auto registry = std::make_unique<HbFontRegistry>(std::move(options));
  for (const auto& file : files)
    registry->registerFont(builtInFont(file), FaceSource::Bundled);
  return registry;
}

void putU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
  // Grows the buffer on demand and fills any gap with zeros, so fields that are never written read
  // as 0.
  if (out.size() < at + 2) out.resize(at + 2);
  out[at] = std::uint8_t(value >> 8);
  out[at + 1] = std::uint8_t(value);
}

void putU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  putU16(out, at, std::uint16_t(value >> 16));
  putU16(out, at + 2, std::uint16_t(value));
}

std::uint32_t getU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  // Each byte is widened before the shift, as a shifted byte would otherwise be promoted to a
  // signed int. Reading past the end throws std::out_of_range.
  return std::uint32_t(bytes.at(at)) << 24 | std::uint32_t(bytes.at(at + 1)) << 16 |
         std::uint32_t(bytes.at(at + 2)) << 8 | bytes.at(at + 3);
}

std::vector<std::uint8_t> sfntFile(const std::map<std::string, std::vector<std::uint8_t>>& tables,
                                   std::uint32_t flavour) {
  std::vector<std::uint8_t> out;
  putU32(out, 0, flavour);
  putU16(out, 4, std::uint16_t(tables.size()));
  std::size_t record = 12;
  // The header takes 12 bytes and each directory record 16, so with two tables the data starts at
  // 12 + 32 = 44.
  std::size_t data = 12 + 16 * tables.size();
  out.resize(data);
  // The map yields tags in ascending order, as the directory requires. Tags must have four
  // characters. The checksum, at record + 4, stays zero.
  for (const auto& [tag, bytes] : tables) {
    for (std::size_t i = 0; i < 4; ++i)
      out[record + i] = std::uint8_t(tag[i]);
    putU32(out, record + 8, std::uint32_t(data));
    putU32(out, record + 12, std::uint32_t(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
    data += bytes.size();
    record += 16;
  }
  return out;
}

std::map<std::string, std::vector<std::uint8_t>> syntheticTables(const SyntheticFace& face) {
  std::map<std::string, std::vector<std::uint8_t>> tables;
  std::vector<std::uint8_t> head(54);
  putU16(head, 18, std::uint16_t(face.unitsPerEm));
  putU16(head, 44, face.macStyle);
  tables["head"] = head;

  std::vector<std::uint8_t> hhea(36);
  // Negative values wrap to two's complement: a descender of -200 is stored as 0xFF38.
  putU16(hhea, 4, std::uint16_t(face.ascender));
  putU16(hhea, 6, std::uint16_t(face.descender));
  putU16(hhea, 8, std::uint16_t(face.lineGap));
  tables["hhea"] = hhea;

  if (face.hasOs2) {
    std::vector<std::uint8_t> os2(96);
    putU16(os2, 0, face.os2Version);
    putU16(os2, 4, face.weightClass);
    putU16(os2, 26, std::uint16_t(face.strikeoutSize));
    putU16(os2, 28, std::uint16_t(face.strikeoutPosition));
    putU16(os2, 62, face.fsSelection);
    putU16(os2, 68, std::uint16_t(face.typoAscender));
    putU16(os2, 70, std::uint16_t(face.typoDescender));
    putU16(os2, 72, std::uint16_t(face.typoLineGap));
    putU16(os2, 74, std::uint16_t(face.winAscent));
    putU16(os2, 76, std::uint16_t(face.winDescent));
    putU16(os2, 86, std::uint16_t(face.xHeight));
    putU16(os2, 88, std::uint16_t(face.capHeight));
    // Resized after the fields are written, so a shorter length cuts off the later ones: 78 bytes
    // drop the x-height at 86 and the cap height at 88.
    os2.resize(face.os2Length);
    tables["OS/2"] = os2;
  }
  if (face.hasPost) {
    std::vector<std::uint8_t> post(32);
    // Written without scaling, so the field has to hold the raw 16.16 fixed-point value.
    putU32(post, 4, std::uint32_t(face.italicAngle));
    putU16(post, 8, std::uint16_t(face.underlinePosition));
    putU16(post, 10, std::uint16_t(face.underlineThickness));
    tables["post"] = post;
  }
  if (!face.names.empty()) {
    // Windows, Unicode BMP, US English, UTF-16BE strings (ASCII only here).
    std::vector<std::uint8_t> name;
    const std::size_t count = face.names.size();
    putU16(name, 2, std::uint16_t(count));
    putU16(name, 4, std::uint16_t(6 + 12 * count));
    std::vector<std::uint8_t> storage;
    std::size_t record = 6;
    for (const auto& [id, text] : face.names) {
      putU16(name, record, 3);
      putU16(name, record + 2, 1);
      putU16(name, record + 4, 0x0409);
      putU16(name, record + 6, id);
      // Length is in bytes, two per character, and the offset counts from the start of the string
      // storage. "Noto Sans TC" takes 24 bytes, so a string after it starts at 24.
      putU16(name, record + 8, std::uint16_t(2 * text.size()));
      putU16(name, record + 10, std::uint16_t(storage.size()));
      for (char c : text) {
        storage.push_back(0);
        storage.push_back(std::uint8_t(c));
      }
      record += 12;
    }
    // The last record has grown the table to exactly 6 + 12 * count bytes, so appending puts the
    // strings at the offset stored in the header.
    name.insert(name.end(), storage.begin(), storage.end());
    tables["name"] = name;
  }
  if (!face.cmap.empty()) {
    std::vector<std::uint8_t> cmap;
    putU16(cmap, 2, 1);    // one encoding record
    putU16(cmap, 4, 3);    // Windows
    putU16(cmap, 6, 10);   // full Unicode
    putU32(cmap, 8, 12);   // subtable offset
    putU16(cmap, 12, 12);  // format 12
    // A 16-byte subtable header plus 12 bytes per group. The subtable starts at 12, which puts the
    // first group at 28.
    putU32(cmap, 16, std::uint32_t(16 + 12 * face.cmap.size()));
    putU32(cmap, 24, std::uint32_t(face.cmap.size()));
    std::size_t group = 28;
    for (const auto& [codePoint, glyph] : face.cmap) {
      // Each mapping becomes a group of its own whose first and last code points are equal. Format
      // 12 wants groups in ascending order, and they are written here in the order cmap yields
      // them.
      putU32(cmap, group, codePoint);
      putU32(cmap, group + 4, codePoint);
      putU32(cmap, group + 8, glyph);
      group += 12;
    }
    tables["cmap"] = cmap;
  }
  return tables;
}

std::vector<std::uint8_t> syntheticFont(const SyntheticFace& face) {
  return sfntFile(syntheticTables(face));
}

}  // namespace brisle::typeset::testing
