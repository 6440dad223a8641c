// Composite fonts: records, glyph use, widths, descriptors, subsetting and
// its fallbacks, and the ToUnicode map.

#include <gtest/gtest.h>

#include <functional>

#include "../pdf/pdf_test_support.h"
#include "brisle/export/font_embedding.h"
#include "brisle/typeset/fonts/font_registry.h"
#include "font_files.h"

namespace brisle::exporter {
namespace {

using testing::Bytes;
using testing::SyntheticFace;

// A font source over fixed bytes whose subsetter the test decides.
class FakeSource final : public FontProgramSource {
 public:
  // The default subsetter reads this field when it is called, not when the source is built, so a
  // test may assign the font after construction.
  Bytes font;
  int face = 0;
  std::function<Bytes(std::span<const std::uint32_t>)> subsetter = [this](auto) { return font; };
  // Mutable because subset() is const in the interface yet has to record each glyph list it is
  // asked for.
  mutable std::vector<std::vector<std::uint32_t>> requests;

  int faceIndex(std::string_view) const override { return face; }
  // The span points into the font field, so it is valid only until that field is reassigned or the
  // source goes away.
  std::span<const std::uint8_t> fontBytes(std::string_view) const override { return font; }
  std::vector<std::uint8_t> subset(std::string_view,
                                   std::span<const std::uint32_t> glyphs) const override {
    // The request is stored before the subsetter runs, so it is counted even when the subsetter
    // throws.
    requests.emplace_back(glyphs.begin(), glyphs.end());
    return subsetter(glyphs);
  }
};

// Nothing is checked here: the slot must already hold a dictionary, so the tests call finish()
// before reading one back. The result lives inside the writer.
const PdfDict& dictAt(const PdfWriter& writer, PdfRef ref) {
  return *writer.slot(ref).value->as<PdfDict>();
}

PdfRef refIn(const PdfDict& dict, std::string_view key) {
  return *dict.get(key)->as<PdfRef>();
}

// The pointers refer to dictionaries owned by the writer, which must outlive this struct; only the
// ToUnicode text is a copy.
struct WrittenFont {
  const PdfDict* type0;
  const PdfDict* cidFont;
  const PdfDict* descriptor;
  std::string toUnicode;
};

// Walks from the Type 0 font to its single descendant, then to that font's descriptor, and
// inflates the ToUnicode stream into readable text. Every link must exist, so this works only
// after finish().
WrittenFont written(const PdfWriter& writer, PdfRef ref) {
  WrittenFont out{};
  out.type0 = &dictAt(writer, ref);
  const PdfRef cid = *out.type0->get("DescendantFonts")->as<PdfArray>()->at(0).as<PdfRef>();
  out.cidFont = &dictAt(writer, cid);
  out.descriptor = &dictAt(writer, refIn(*out.cidFont, "FontDescriptor"));
  out.toUnicode =
      testing::asText(testing::inflateBytes(*writer.slot(refIn(*out.type0, "ToUnicode")).stream));
  return out;
}

std::string baseFont(const WrittenFont& font) {
  return font.type0->get("BaseFont")->as<PdfName>()->value;
}

// An empty text fits whatever the glyph already has, and the first non-empty one is fixed from
// then on. A false result tells the caller that this glyph cannot also stand for the other text.
TEST(EmbeddedFont, UseKeepsTheFirstNonEmptyTextAndRefusesOthers) {
  FakeSource source;
  source.font = testing::syntheticFont(SyntheticFace{});
  PdfWriter writer;
  FontEmbedder embedder(writer, source);
  EmbeddedFont& font = embedder.get("f");
  EXPECT_TRUE(font.use(1, ""));
  EXPECT_TRUE(font.use(1, "a"));
  EXPECT_TRUE(font.use(1, "a"));
  EXPECT_TRUE(font.use(1, ""));
  EXPECT_FALSE(font.use(1, "b"));
  EXPECT_EQ(font.used().at(1), "a");
  EXPECT_EQ(&embedder.get("f"), &font);
  // The reference is available before finish(), so pages can name the font while its glyphs are
  // still being collected.
  EXPECT_EQ(font.ref().num, 1);
}

TEST(EmbeddedFont, WidthsAreThousandthsOfAnEmAndCodesAreGlyphIds) {
  SyntheticFace face;
  face.unitsPerEm = 2048;
  face.advances = {1000, 1229, 0};
  FakeSource source;
  source.font = testing::syntheticFont(face);
  PdfWriter writer;
  FontEmbedder embedder(writer, source);
  const EmbeddedFont& font = embedder.get("f");
  EXPECT_DOUBLE_EQ(font.width(0), 488.281);
  EXPECT_DOUBLE_EQ(font.width(1), 600.098);
  EXPECT_DOUBLE_EQ(font.width(2), 0);
  // The face has three glyphs; an id past the end has width 0 and does not throw.
  EXPECT_DOUBLE_EQ(font.width(99), 0);
  EXPECT_EQ(font.code(2), 2u);
  // Without a CID-keyed CFF there is no glyph to CID map, and codes equal glyph ids.
  EXPECT_FALSE(font.gidToCid());
}

// Checks the descriptor values derived from the face. Flags add up 1 for fixed pitch, 4 in every
// case here, and 64 for a slant in either direction, so a fixed-pitch italic gives 64 + 4 + 1 =
// 69.
TEST(FontEmbedder, DescriptorFlagsStemAndMetrics) {
  struct Case {
    bool fixedPitch;
    std::int32_t italicAngle;
    std::uint16_t weight;
    int flags, stemV;
  };
  // StemV depends on weight alone in these rows, and the three values fit 50 + (weight / 65)²
  // rounded: 400 gives 50 + 37.9, so 88.
  const Case cases[] = {
      {false, 0, 400, 4, 88},
      {true, -12 * 65536, 700, 69, 166},
      {true, 0, 400, 5, 88},
      {false, 6 * 65536, 100, 68, 52},
  };
  for (const Case& c : cases) {
    SyntheticFace face;
    // An em of 2000 units halves each metric on its way to thousandths: the box -50 -200 950 800
    // becomes -25 -100 475 400, and a cap height of 700 becomes 350.
    face.unitsPerEm = 2000;
    face.fixedPitch = c.fixedPitch;
    face.italicAngle = c.italicAngle;
    face.weight = c.weight;
    FakeSource source;
    source.font = testing::syntheticFont(face);
    PdfWriter writer;
    FontEmbedder embedder(writer, source, {.noSubset = true});
    const PdfRef ref = embedder.get("f").ref();
    embedder.finish();
    const WrittenFont font = written(writer, ref);
    EXPECT_EQ(*font.descriptor->get("Flags"), PdfValue(c.flags));
    EXPECT_EQ(*font.descriptor->get("StemV"), PdfValue(c.stemV));
    EXPECT_EQ(*font.descriptor->get("ItalicAngle"), PdfValue(c.italicAngle / 65536.0));
    EXPECT_EQ(serialize(*font.descriptor->get("FontBBox")), "[-25 -100 475 400]");
    EXPECT_EQ(*font.descriptor->get("Ascent"), PdfValue(400));
    EXPECT_EQ(*font.descriptor->get("Descent"), PdfValue(-100));
    EXPECT_EQ(*font.descriptor->get("CapHeight"), PdfValue(350));
  }
}

// Glyph 0 is written although no call uses it, so codes 0, 1 and 2 form one run and 5 starts
// another. The unused glyphs 3 and 4 are absent, and the repeated 1 appears once.
TEST(FontEmbedder, WidthArrayGroupsRunsOfConsecutiveCodes) {
  SyntheticFace face;
  face.advances = {100, 200, 300, 400, 500, 600};
  FakeSource source;
  source.font = testing::syntheticFont(face);
  PdfWriter writer;
  FontEmbedder embedder(writer, source, {.noSubset = true});
  EmbeddedFont& font = embedder.get("f");
  // Deliberately unsorted and with a duplicate, since the array must come out in ascending order.
  for (std::uint32_t glyph : {5u, 1u, 2u, 1u})
    font.use(glyph, "");
  embedder.finish();
  EXPECT_EQ(serialize(*written(writer, font.ref()).cidFont->get("W")), "[0 [100 200 300] 5 [600]]");
}

TEST(FontEmbedder, WholeFontsKeepThePlainNameAndTrueTypeGetsLength1) {
  FakeSource source;
  source.font = testing::syntheticFont(SyntheticFace{});
  PdfWriter writer;
  FontEmbedder embedder(writer, source, {.noSubset = true});
  embedder.get("f").use(1, "A");
  embedder.finish();
  // With noSubset set, the source is never asked for a subset.
  EXPECT_TRUE(source.requests.empty());
  // The first font in a fresh writer has its Type 0 dictionary at object 1, so the reference can
  // be written out by hand.
  const WrittenFont font = written(writer, PdfRef{1});
  EXPECT_EQ(baseFont(font), "Synthetic-Regular-Identity-H");
  EXPECT_EQ(serialize(*font.type0),
            "<</Type /Font/Subtype /Type0/BaseFont /Synthetic-Regular-Identity-H"
            "/Encoding /Identity-H/DescendantFonts [4 0 R]/ToUnicode 5 0 R>>");
  // The descendant keeps the bare PostScript name, while the Type 0 font adds the encoding to it.
  // The widths cover glyph 0 and the used glyph 1 only.
  EXPECT_EQ(serialize(*font.cidFont),
            "<</Type /Font/Subtype /CIDFontType2/BaseFont /Synthetic-Regular"
            "/CIDSystemInfo <</Registry (Adobe)/Ordering (Identity)/Supplement 0>>"
            "/FontDescriptor 3 0 R/DW 1000/W [0 [500 600]]/CIDToGIDMap /Identity>>");
  const PdfDict& program = dictAt(writer, refIn(*font.descriptor, "FontFile2"));
  // Length1 is the size of the font program before compression, here the whole source file.
  EXPECT_EQ(*program.get("Length1"), PdfValue(double(source.font.size())));
  // Objects in order: font program, descriptor, CID font, ToUnicode.
  EXPECT_EQ(refIn(*font.descriptor, "FontFile2").num, 2);
}

// A subset is accepted only if it differs from the full file, parses, keeps the outline kind and
// still holds the highest used glyph. Any other result embeds the full font under its untagged
// name, and of these cases only an exception leaves a warning.
TEST(FontEmbedder, SubsetsGetATagAndFallBackToTheFullFontWhenUnusable) {
  const Bytes full = testing::syntheticFont(SyntheticFace{});
  SyntheticFace fewer;
  fewer.advances = {500, 600};  // lacks glyph 2
  SyntheticFace cff;
  cff.cffFlavour = true;
  SyntheticFace more;
  // Four glyphs cover the used glyph 2, and the different advances make the bytes differ from the
  // full font, so this subset passes.
  more.advances = {1, 2, 3, 4};
  const Bytes usable = testing::syntheticFont(more);
  struct Case {
    const char* what;
    std::function<Bytes(std::span<const std::uint32_t>)> subsetter;
    bool subset;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"usable", [&](auto) { return usable; }, true, {}},
      {"whole file back", [&](auto) { return full; }, false, {}},
      {"empty", [](auto) { return Bytes{}; }, false, {}},
      {"too few glyphs", [&](auto) { return testing::syntheticFont(fewer); }, false, {}},
      {"other outlines", [&](auto) { return testing::syntheticFont(cff); }, false, {}},
      {"garbage",
       [](auto) {
         return Bytes{1, 2, 3};
       },
       false,
       {}},
      {"throws",
       [](auto) -> Bytes { throw std::runtime_error("no memory"); },
       false,
       {"Subsetting f failed (no memory); embedding full font"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSource source;
    source.font = full;
    source.subsetter = c.subsetter;
    PdfWriter writer;
    FontEmbedder embedder(writer, source);
    embedder.get("f").use(2, "x");
    embedder.finish();
    ASSERT_EQ(source.requests.size(), 1u);
    // Glyph 0 is added to the request though only 2 was used, and the list is sorted.
    EXPECT_EQ(source.requests[0], (std::vector<std::uint32_t>{0, 2}));
    const std::string name = baseFont(written(writer, PdfRef{1}));
    // The tag is computed from the requested glyphs and the id passed to get(), not from the
    // PostScript name.
    const std::string tag = subsetTag(source.requests[0], "f");
    EXPECT_EQ(name,
              c.subset ? tag + "+Synthetic-Regular-Identity-H" : "Synthetic-Regular-Identity-H");
    EXPECT_EQ(embedder.warnings(), c.warnings);
  }
}

// The same input must give the same tag, so that output is reproducible, while a change in either
// the glyphs or the font id must change it. PDF requires six capitals before the plus sign.
TEST(FontEmbedder, SubsetTagIsSixCapitalsFromGlyphsAndFontId) {
  const std::uint32_t glyphs[] = {0, 5, 9};
  const std::string tag = subsetTag(glyphs, "Noto Sans|400|normal");
  ASSERT_EQ(tag.size(), 6u);
  for (char c : tag)
    EXPECT_TRUE(c >= 'A' && c <= 'Z');
  EXPECT_EQ(subsetTag(glyphs, "Noto Sans|400|normal"), tag);
  EXPECT_NE(subsetTag(glyphs, "Noto Sans|700|normal"), tag);
  const std::uint32_t other[] = {0, 5, 10};
  EXPECT_NE(subsetTag(other, "Noto Sans|400|normal"), tag);
}

// In a CID-keyed CFF the viewer finds glyphs by CID, so text codes must be CIDs. Codes are handed
// out from the full font before the subset exists; a subset that renumbers its CIDs would show the
// wrong glyphs, and the full font is embedded in its place.
TEST(FontEmbedder, CidKeyedCffUsesCidsAndRejectsRenumberingSubsets) {
  // The charset starts with a format byte of 0, followed by one two-byte CID for each glyph from 1
  // on; glyph 0 has CID 0 implicitly.
  auto cidFont = [](const Bytes& charset, std::uint16_t lastAdvance = 700) {
    SyntheticFace face;
    face.cffFlavour = true;
    face.advances = {500, 600, lastAdvance};
    face.cff = testing::cffTable(3, true, charset);
    return testing::syntheticFont(face);
  };
  const Bytes full = cidFont({0, 0, 17, 0, 40});      // glyph 1 → CID 17, glyph 2 → CID 40
  // The zero advance makes these bytes differ from the full font, so the result is not taken for
  // the whole file handed back.
  const Bytes same = cidFont({0, 0, 17, 0, 40}, 0);   // a subset keeping the CIDs
  const Bytes renumbered = cidFont({0, 0, 1, 0, 2});  // one that renumbers them
  for (const bool keeps : {true, false}) {
    SCOPED_TRACE(keeps);
    FakeSource source;
    source.font = full;
    source.subsetter = [&](auto) { return keeps ? same : renumbered; };
    PdfWriter writer;
    FontEmbedder embedder(writer, source);
    EmbeddedFont& font = embedder.get("cid");
    EXPECT_EQ(font.code(2), 40u);
    // A glyph id beyond the charset falls back to code 0.
    EXPECT_EQ(font.code(7), 0u);
    font.use(2, "\xE6\xBC\xA2");  // 漢
    font.use(1, "a");
    embedder.finish();
    const WrittenFont out = written(writer, font.ref());
    EXPECT_EQ(*out.cidFont->get("Subtype"), PdfValue(name("CIDFontType0")));
    EXPECT_FALSE(out.cidFont->contains("CIDToGIDMap"));
    // Widths are keyed by CID, not glyph id, and come from the full font: CID 40 keeps 700
    // although the accepted subset says 0.
    EXPECT_EQ(serialize(*out.cidFont->get("W")), "[0 [500] 17 [600] 40 [700]]");
    const PdfDict& program = dictAt(writer, refIn(*out.descriptor, "FontFile3"));
    // This subtype stands for a bare CFF table, not a complete OpenType file.
    EXPECT_EQ(*program.get("Subtype"), PdfValue(name("CIDFontType0C")));
    // Entries are sorted by code, although glyph 2 was used first: CID 17 is 0011 and CID 40 is
    // 0028.
    EXPECT_NE(out.toUnicode.find("<0011> <0061>\n<0028> <6F22>\n"), std::string::npos);
    EXPECT_EQ(embedder.warnings(),
              keeps
                  ? std::vector<std::string>{}
                  : std::vector<std::string>{"Subset of cid renumbered CIDs; embedding full font"});
    EXPECT_EQ(baseFont(out).find('+') != std::string::npos, keeps);
  }
}

// A CFF font without CIDs is embedded as a complete OpenType file, which the FontFile3 subtype
// must state; the descendant is still CIDFontType0 because the outlines are CFF.
TEST(FontEmbedder, NameKeyedCffEmbedsTheOpenTypeFile) {
  SyntheticFace face;
  face.cffFlavour = true;
  face.cff = testing::cffTable(3, false, {0, 0, 1, 0, 2});
  FakeSource source;
  source.font = testing::syntheticFont(face);
  PdfWriter writer;
  FontEmbedder embedder(writer, source, {.noSubset = true});
  embedder.get("f").use(1, "a");
  embedder.finish();
  const WrittenFont out = written(writer, PdfRef{1});
  const PdfRef program = refIn(*out.descriptor, "FontFile3");
  EXPECT_EQ(*dictAt(writer, program).get("Subtype"), PdfValue(name("OpenType")));
  EXPECT_EQ(*out.cidFont->get("Subtype"), PdfValue(name("CIDFontType0")));
}

// The subsetter hands the collection back unchanged, so the whole file has to be embedded, and the
// user must be warned.
TEST(FontEmbedder, CollectionsLeftWholeAreReported) {
  const auto regular = testing::builtInFont("NotoSans-Regular.ttf");
  const auto bold = testing::builtInFont("NotoSans-Bold.ttf");
  FakeSource source;
  source.font = testing::collectionFile({*regular, *bold});
  // Face 1 is the second font in the collection, so the summary must name the bold one.
  source.face = 1;
  source.subsetter = [&](auto) { return source.font; };
  PdfWriter writer;
  FontEmbedder embedder(writer, source);
  EXPECT_EQ(embedder.get("c").info().postscriptName, "NotoSans-Bold");
  embedder.finish();
  EXPECT_EQ(embedder.warnings(),
            std::vector<std::string>{
                "Font c is a collection and could not be subset; text may not render"});
}

// The face must be parsed before any object is reserved; otherwise a failed get() would leave a
// dangling number in the writer.
TEST(FontEmbedder, MissingTablesAbortAndLeaveNoObjectBehind) {
  auto tables = testing::syntheticTables(SyntheticFace{});
  tables.erase("hmtx");
  FakeSource source;
  source.font = testing::sfntFile(tables);
  PdfWriter writer;
  FontEmbedder embedder(writer, source);
  EXPECT_THROW(
      {
        try {
          embedder.get("f");
        } catch (const FontFormatError& error) {
          EXPECT_STREQ(error.what(), "Font is missing required 'hmtx' table");
          // Rethrown so that EXPECT_THROW still sees the exception after its message has been
          // checked.
          throw;
        }
      },
      FontFormatError);
  EXPECT_EQ(writer.objectCount(), 0u);
}

// A registry can serve directly as the font source, and its own exception type must reach the
// caller.
TEST(FontEmbedder, UnknownRegistryFontsPropagateTheRegistryError) {
  typeset::HbFontRegistry registry;
  PdfWriter writer;
  FontEmbedder embedder(writer, registry);
  EXPECT_THROW(embedder.get("Nope|400|normal"), typeset::FontError);
}

// The lookup needs no earlier use() call: it reverses the font's character map. Glyph 0 stands for
// a missing character and so has no code point.
TEST(EmbeddedFont, UnicodeOfReadsTheFacesOwnMap) {
  typeset::HbFontRegistry registry;
  const std::string id = registry.registerFont(testing::builtInFont("NotoSans-Regular.ttf"))[0].id;
  PdfWriter writer;
  FontEmbedder embedder(writer, registry);
  const EmbeddedFont& font = embedder.get(id);
  EXPECT_EQ(font.unicodeOf(registry.glyphFor(id, U'Q')), U'Q');
  EXPECT_EQ(font.unicodeOf(0), std::nullopt);
}

// Pairs may arrive in any order and are written sorted by code. Texts become UTF-16BE: two letters
// give two units, and U+1F600 becomes the surrogate pair D83D DE00. Code 2 has no text and is left
// out, so the block counts 5 entries for 6 pairs.
TEST(ToUnicode, WritesBfcharBlocksOfAtMostAHundred) {
  std::vector<CodeText> pairs = {
      {3, "b"}, {1, "a"}, {2, ""}, {4, "\xEF\xAC\x81"}, {5, "fi"}, {6, "\xF0\x9F\x98\x80"}};
  EXPECT_EQ(buildToUnicode(pairs),
            "/CIDInit /ProcSet findresource begin\n"
            "12 dict begin\n"
            "begincmap\n"
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
            "/CMapName /Adobe-Identity-UCS def\n"
            "/CMapType 2 def\n"
            "1 begincodespacerange\n"
            "<0000> <FFFF>\n"
            "endcodespacerange\n"
            "5 beginbfchar\n"
            "<0001> <0061>\n"
            "<0003> <0062>\n"
            "<0004> <FB01>\n"
            "<0005> <00660069>\n"
            "<0006> <D83DDE00>\n"
            "endbfchar\n"
            "endcmap\n"
            "CMapName currentdict /CMap defineresource pop\n"
            "end\n"
            "end\n");
  // 250 entries split into 100, 100 and 50, so the blocks start at codes 0, 100 (0064) and 200
  // (00C8).
  std::vector<CodeText> many;
  for (std::uint32_t code = 0; code < 250; ++code)
    many.push_back({code, "x"});
  const std::string map = buildToUnicode(many);
  EXPECT_NE(map.find("100 beginbfchar\n<0000>"), std::string::npos);
  EXPECT_NE(map.find("100 beginbfchar\n<0064>"), std::string::npos);
  EXPECT_NE(map.find("50 beginbfchar\n<00C8>"), std::string::npos);
}

}  // namespace
}  // namespace brisle::exporter
