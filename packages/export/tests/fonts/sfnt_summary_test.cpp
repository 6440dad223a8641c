// The OpenType readers: face summaries, PostScript names, the reverse
// character map and the CFF glyph to CID map.

#include <gtest/gtest.h>

#include "brisle/export/sfnt_summary.h"
#include "brisle/typeset/fonts/font_registry.h"
#include "font_files.h"

namespace brisle::exporter {
namespace {

using testing::Bytes;
using testing::SyntheticFace;
using testing::syntheticFont;

// The span does not keep the buffer alive; the handle must outlast its use.
std::span<const std::uint8_t> view(const typeset::FontBytes& bytes) {
  return *bytes;
}

// Parses real fonts with two independent readers and compares them, so an offset error in
// parseSfnt shows up as a disagreement with the registry. The files cover TrueType and CFF
// outlines, italic, bold and fixed pitch.
TEST(SfntSummary, AgreesWithTheRegistryOnBuiltInFonts) {
  typeset::HbFontRegistry registry;
  for (const char* file : {"NotoSans-Regular.ttf", "texgyrepagella-regular.otf",
                           "LiberationMono-Italic.ttf", "NotoSerif-Bold.ttf"}) {
    SCOPED_TRACE(file);
    const auto bytes = testing::builtInFont(file);
    const typeset::FaceInfo face = registry.registerFont(bytes)[0];
    const SfntSummary info = parseSfnt(view(bytes));
    EXPECT_EQ(info.unitsPerEm, face.unitsPerEm);
    EXPECT_EQ(info.outlines == OutlineKind::Cff, face.isCFF);
    EXPECT_EQ(info.postscriptName, face.postscriptName);
    EXPECT_EQ(info.weight, face.weight);
    EXPECT_EQ(info.ascender, face.ascender);
    EXPECT_DOUBLE_EQ(info.italicAngle, face.italicAngle);
    EXPECT_EQ(info.capHeight, face.capHeight);
    EXPECT_EQ(int(info.advances.size()), info.numGlyphs);
    EXPECT_GT(info.numGlyphs, 100);
    // Glyph advances agree with HarfBuzz.
    const std::uint32_t glyph = registry.glyphFor(face.id, U'W');
    // Glyph 0 would mean that the character is missing, and the comparison below would prove
    // little.
    ASSERT_NE(glyph, 0u);
    EXPECT_EQ(info.advances[glyph],
              hb_font_get_glyph_h_advance(registry.record(face.id).hbFont.get(), glyph));
  }
  EXPECT_TRUE(parseSfnt(view(testing::builtInFont("LiberationMono-Italic.ttf"))).isFixedPitch);
}

// The angle is 16.16 fixed point, so half a degree is 32768. The negative box values also check
// that the fields are read as signed.
TEST(SfntSummary, ReadsSyntheticMetrics) {
  SyntheticFace face;
  face.unitsPerEm = 2048;
  face.weight = 700;
  face.italicAngle = -12 * 65536 - 32768;  // -12.5°
  face.fixedPitch = true;
  const SfntSummary info = parseSfnt(syntheticFont(face));
  EXPECT_EQ(info.unitsPerEm, 2048);
  EXPECT_EQ(info.bbox, (std::array<int, 4>{-50, -200, 950, 800}));
  EXPECT_EQ(info.numGlyphs, 3);
  EXPECT_EQ(info.weight, 700);
  EXPECT_DOUBLE_EQ(info.italicAngle, -12.5);
  EXPECT_TRUE(info.isFixedPitch);
  EXPECT_EQ(info.capHeight, 700);
  EXPECT_EQ(info.advances, (std::vector<std::uint16_t>{500, 600, 700}));
  EXPECT_EQ(info.outlines, OutlineKind::TrueType);
}

TEST(SfntSummary, DefaultsWithoutOs2AndPost) {
  SyntheticFace face;
  face.hasOs2 = false;
  face.hasPost = false;
  face.ascender = 805;
  const SfntSummary info = parseSfnt(syntheticFont(face));
  EXPECT_EQ(info.weight, 400);
  EXPECT_EQ(info.capHeight, 564);  // 805 × 0.7 = 563.5, rounded up
  EXPECT_EQ(info.italicAngle, 0);
  EXPECT_FALSE(info.isFixedPitch);

  face.hasOs2 = true;
  // The table still holds a cap height of 700 at that offset, so a result of 564 shows that the
  // version is checked before the field is read.
  face.os2Version = 1;  // no sCapHeight before version 2
  EXPECT_EQ(parseSfnt(syntheticFont(face)).capHeight, 564);
}

// Glyphs past the long metrics have only a side bearing in hmtx. The 12 bytes are now read as two
// 4-byte metrics and two 2-byte bearings, so the old third advance of 700 is no longer an advance,
// and glyphs 2 and 3 repeat 600.
TEST(SfntSummary, LastLongMetricRepeatsForTheRemainingGlyphs) {
  auto tables = testing::syntheticTables(SyntheticFace{});
  tables["hhea"][35] = 2;  // two long metrics
  tables["maxp"][5] = 4;   // four glyphs
  const SfntSummary info = parseSfnt(testing::sfntFile(tables));
  EXPECT_EQ(info.advances, (std::vector<std::uint16_t>{500, 600, 600, 600}));
}

// Spaces, brackets, slashes and percent signs are dropped, as they would break a PDF name. A
// record left with nothing is passed over for the next one, and a fixed name is used when no
// record is left.
TEST(SfntSummary, PostScriptNamesDropWhatANameCannotHold) {
  struct Case {
    std::vector<std::pair<std::uint16_t, std::string>> records;
    const char* name;
  };
  const Case cases[] = {
      {{{3, "My Font-Bold"}}, "MyFont-Bold"},
      {{{1, "Mac(Name)[1]"}}, "MacName1"},
      {{{3, "  "}, {0, "Second/Try%"}}, "SecondTry"},
      {{{3, "()<>"}}, "BrisleFont"},
      {{}, "BrisleFont"},
  };
  for (const Case& c : cases) {
    SyntheticFace face;
    face.postscriptNames = c.records;
    EXPECT_EQ(parseSfnt(syntheticFont(face)).postscriptName, c.name);
  }
}

// Each table is removed in turn from a font that is otherwise complete, so the message must name
// exactly that one.
TEST(SfntSummary, MissingRequiredTablesAreRefusedByName) {
  for (const char* tag : {"head", "maxp", "hhea", "hmtx"}) {
    auto tables = testing::syntheticTables(SyntheticFace{});
    tables.erase(tag);
    try {
      parseSfnt(testing::sfntFile(tables));
      // Reached only when parsing wrongly succeeds; the tag tells which table went unnoticed.
      ADD_FAILURE() << tag;
    } catch (const FontFormatError& error) {
      EXPECT_EQ(error.what(), "Font is missing required '" + std::string(tag) + "' table");
    }
  }
}

// The sizes cut the file at different stages: empty, inside the flavour, one byte short of the
// 12-byte header, inside the table records, and inside the table data, where the required tables
// are lost.
TEST(SfntSummary, TruncatedFontsAreRefusedNotOverread) {
  const Bytes font = syntheticFont(SyntheticFace{});
  for (std::size_t size :
       {std::size_t(0), std::size_t(3), std::size_t(11), std::size_t(40), font.size() / 2}) {
    const Bytes cut(font.begin(), font.begin() + std::ptrdiff_t(size));
    EXPECT_THROW(parseSfnt(cut), FontFormatError) << size;
  }
  // The last table, `post`, no longer fits: it is left out, not read past the end.
  SyntheticFace italic;
  italic.italicAngle = 10 * 65536;
  const Bytes whole = syntheticFont(italic);
  EXPECT_EQ(parseSfnt(whole).italicAngle, 10);
  // Tables are laid out in tag order, so post comes last, and its 32 bytes need no padding.
  // Dropping one byte therefore cuts the table itself, and the angle falls back to 0 without an
  // error.
  EXPECT_EQ(parseSfnt(Bytes(whole.begin(), whole.end() - 1)).italicAngle, 0);
}

// The index selects the directory for both the summary and single table lookups. Both faces have
// TrueType outlines, so glyf is found and CFF is not.
TEST(SfntSummary, CollectionsPickTheFaceByIndex) {
  const auto regular = testing::builtInFont("NotoSans-Regular.ttf");
  const auto bold = testing::builtInFont("NotoSans-Bold.ttf");
  const Bytes collection = testing::collectionFile({*regular, *bold});
  EXPECT_EQ(parseSfnt(collection, 0).postscriptName, "NotoSans-Regular");
  EXPECT_EQ(parseSfnt(collection, 1).postscriptName, "NotoSans-Bold");
  EXPECT_EQ(parseSfnt(collection, 1).weight, 700);
  EXPECT_TRUE(getTable(collection, "glyf", 1));
  EXPECT_FALSE(getTable(collection, "CFF ", 1));
}

// Several characters can share a glyph, so the result need not be the character asked about; it
// must be no higher than that one and must map back to the same glyph.
TEST(ReverseCmap, GivesEveryMappedGlyphItsFirstCodePoint) {
  typeset::HbFontRegistry registry;
  for (const char* file : {"NotoSans-Regular.ttf", "texgyrepagella-regular.otf"}) {
    SCOPED_TRACE(file);
    const auto bytes = testing::builtInFont(file);
    const std::string id = registry.registerFont(bytes)[0].id;
    const auto reverse = reverseCmap(view(bytes));
    EXPECT_FALSE(reverse.count(0));
    for (char32_t c : std::u32string(U"AZaz09\u00E9\u00DF\u20AC")) {
      const std::uint32_t glyph = registry.glyphFor(id, c);
      // A character the font lacks has no glyph to reverse, so it is skipped.
      if (glyph == 0) continue;
      ASSERT_TRUE(reverse.count(glyph)) << std::uint32_t(c);
      // The first code point mapping to the glyph is at most this one.
      EXPECT_LE(reverse.at(glyph), c);
      EXPECT_EQ(registry.glyphFor(id, reverse.at(glyph)), glyph);
    }
  }
}

TEST(ReverseCmap, DamagedOrMissingMapsGiveWhatTheyCan) {
  EXPECT_TRUE(reverseCmap(syntheticFont(SyntheticFace{})).empty());  // no cmap table
  // A copy, since the file is cut short below.
  auto bytes = *testing::builtInFont("NotoSans-Regular.ttf");
  const auto cmap = getTable(bytes, "cmap");
  ASSERT_TRUE(cmap);
  // Cut the table's last subtable short: no reads beyond it, a partial map.
  const std::size_t cmapOffset = std::size_t(cmap->data() - bytes.data());
  auto tables = readTables(bytes);
  bytes.resize(cmapOffset + cmap->size() / 2);
  // Only the absence of an exception is checked, not which entries survive.
  EXPECT_NO_THROW(reverseCmap(bytes));
}

}  // namespace
}  // namespace brisle::exporter
