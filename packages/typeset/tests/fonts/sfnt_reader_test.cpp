// Reading FaceInfo from font files: real fonts against values read with an
// independent tool, synthetic faces for the defaults, and damaged files.

#include <gtest/gtest.h>

#include "brisle/typeset/fonts/font_registry.h"
#include "registered_fonts.h"

namespace brisle::typeset {
namespace {

using testing::builtInFont;
using testing::putU16;
using testing::putU32;
using testing::sfntFile;
using testing::SyntheticFace;
using testing::syntheticFont;
using testing::syntheticTables;

// Registers the bytes in a throwaway registry and hands back the one face they held. The count
// check is not fatal, so `at(0)` is what stops an empty result: it throws, where indexing would
// read past the end.
FaceInfo readOne(std::vector<std::uint8_t> bytes) {
  HbFontRegistry registry;
  auto faces = registry.registerFont(std::move(bytes));
  EXPECT_EQ(faces.size(), 1u);
  return faces.at(0);
}

// Fills in the identity fields only. The caller sets metrics afterwards, and what it leaves alone
// keeps the default of `FaceInfo`. Because the test compares whole structs, an omitted field is an
// assertion too: Liberation Sans must come out as not CFF, Pagella with no italic angle.
FaceInfo expectedFace(std::string id, std::string family, std::string fullName,
                      std::string postscriptName, int weight, FontStyle style, int unitsPerEm) {
  FaceInfo info;
  info.id = std::move(id);
  info.source = FaceSource::Bundled;
  info.family = std::move(family);
  info.fullName = std::move(fullName);
  info.postscriptName = std::move(postscriptName);
  info.weight = weight;
  info.style = style;
  info.unitsPerEm = unitsPerEm;
  return info;
}

TEST(FaceInfoReading, RealFontsGiveTheirDeclaredValues) {
  struct Case {
    std::string file;
    FaceInfo expected;
  };
  std::vector<Case> cases;
  {
    FaceInfo f =
        expectedFace("Liberation Sans|700|italic", "Liberation Sans", "Liberation Sans Bold Italic",
                     "LiberationSans-BoldItalic", 700, FontStyle::Italic, 2048);
    f.ascender = 1854, f.descender = -434, f.lineGap = 67;
    f.capHeight = 1409, f.xHeight = 1082;
    f.underlinePosition = -2, f.underlineThickness = 215;
    f.strikeoutPosition = 530, f.strikeoutThickness = 102;
    f.italicAngle = -12;
    // The third value is the external leading: the hhea height less the Windows height, and at
    // least zero. Here (1854 + 434 + 67) − (1854 + 434) = 67.
    f.winMetrics = WinMetrics{1854, 434, 67};
    cases.push_back({"LiberationSans-BoldItalic.ttf", f});
  }
  {
    // USE_TYPO_METRICS is set, so ascender, descender and gap come from OS/2.
    FaceInfo f =
        expectedFace("TeX Gyre Pagella|400|normal", "TeX Gyre Pagella", "TeXGyrePagella-Regular",
                     "TeXGyrePagella-Regular", 400, FontStyle::Normal, 1000);
    f.ascender = 726, f.descender = -281, f.lineGap = 0;
    f.capHeight = 692, f.xHeight = 469;
    f.underlinePosition = -125, f.underlineThickness = 50;
    f.strikeoutPosition = 258, f.strikeoutThickness = 49;
    f.isCFF = true;
    f.winMetrics = WinMetrics{1212, 419, 0};
    cases.push_back({"texgyrepagella-regular.otf", f});
  }
  {
    FaceInfo f = expectedFace("Carlito|400|normal", "Carlito", "Carlito", "Carlito", 400,
                              FontStyle::Normal, 2048);
    f.ascender = 1536, f.descender = -512, f.lineGap = 452;
    f.capHeight = 1314, f.xHeight = 978;
    f.underlinePosition = -103, f.underlineThickness = 194;
    f.strikeoutPosition = 512, f.strikeoutThickness = 134;
    // The Windows extents differ from hhea, but the heights agree: 1536 + 512 + 452 = 2500 = 1950
    // + 550, which leaves a gap of 0.
    f.winMetrics = WinMetrics{1950, 550, 0};
    cases.push_back({"Carlito-Regular.ttf", f});
  }
  {
    FaceInfo f = expectedFace("Noto Serif|400|italic", "Noto Serif", "Noto Serif Italic",
                              "NotoSerif-Italic", 400, FontStyle::Italic, 1000);
    f.ascender = 1069, f.descender = -293, f.lineGap = 0;
    f.capHeight = 714, f.xHeight = 536;
    f.underlinePosition = -100, f.underlineThickness = 50;
    f.strikeoutPosition = 322, f.strikeoutThickness = 50;
    f.italicAngle = -12;
    f.winMetrics = WinMetrics{1069, 293, 0};
    cases.push_back({"NotoSerif-Italic.ttf", f});
  }
  for (const auto& c : cases) {
    HbFontRegistry registry;
    auto faces = registry.registerFont(builtInFont(c.file), FaceSource::Bundled);
    // Fatal because `faces[0]` is read next; a failure here also ends the test for the remaining
    // fonts.
    ASSERT_EQ(faces.size(), 1u) << c.file;
    EXPECT_EQ(faces[0], c.expected) << c.file;
  }
}

TEST(FaceInfoReading, DefaultsAndPrecedence) {
  struct Case {
    const char* name;
    SyntheticFace face;
    // A plain function pointer, so the lambdas below can't capture anything. They return void,
    // which the fatal `ASSERT_` macros need; such a failure leaves only the lambda, and the next
    // case still runs.
    void (*check)(const FaceInfo&);
  };
  std::vector<Case> cases;
  SyntheticFace plain;
  cases.push_back({"OS/2 values", plain, [](const FaceInfo& f) {
                     EXPECT_EQ(f.id, "Synthetic|400|normal");
                     EXPECT_EQ(f.capHeight, 660);
                     EXPECT_EQ(f.xHeight, 480);
                     EXPECT_EQ(f.strikeoutPosition, 280);
                     EXPECT_EQ(f.strikeoutThickness, 60);
                     EXPECT_EQ(f.underlinePosition, -120);
                     EXPECT_EQ(f.underlineThickness, 70);
                     // The hhea value, not the 750 of OS/2: bit 7 of `fsSelection` is clear in
                     // this face.
                     EXPECT_EQ(f.ascender, 800);
                     ASSERT_TRUE(f.winMetrics);
                     // hhea height 800 + 200 + 90 exceeds 900 + 300 by nothing.
                     EXPECT_EQ(*f.winMetrics, (WinMetrics{900, 300, 0}));
                     // There is no name record 4, so the full name falls back to the family name.
                     EXPECT_EQ(f.fullName, "Synthetic");
                     EXPECT_EQ(f.postscriptName, "Synthetic-Regular");
                     EXPECT_FALSE(f.isCFF);
                   }});
  SyntheticFace noOs2;
  noOs2.hasOs2 = false;
  noOs2.hasPost = false;
  // Bits 0 and 1 of `macStyle` are bold and italic. Without OS/2 they are the source of weight 700
  // and the italic style.
  noOs2.macStyle = 3;
  // An em other than 1000 shows that the defaults scale with it and are rounded.
  noOs2.unitsPerEm = 2048;
  cases.push_back({"no OS/2 and no post", noOs2, [](const FaceInfo& f) {
                     EXPECT_EQ(f.weight, 700);
                     EXPECT_EQ(f.style, FontStyle::Italic);
                     EXPECT_EQ(f.capHeight, 1434);  // 2048 × 0.7 = 1433.6
                     EXPECT_EQ(f.xHeight, 1024);
                     // The defaults are fractions of the em, rounded to the nearest unit: −0.1 ×
                     // 2048 = −204.8 gives −205, 0.05 × 2048 = 102.4 gives 102 and 0.3 × 2048 =
                     // 614.4 gives 614.
                     EXPECT_EQ(f.underlinePosition, -205);
                     EXPECT_EQ(f.underlineThickness, 102);
                     EXPECT_EQ(f.strikeoutPosition, 614);
                     EXPECT_EQ(f.strikeoutThickness, 102);
                     EXPECT_EQ(f.italicAngle, 0);
                     EXPECT_FALSE(f.winMetrics);
                   }});
  SyntheticFace shortOs2;
  // One byte short of the 78 bytes of the oldest OpenType OS/2 layout. The whole table is dropped,
  // including fields that would still fit: strikeout becomes 0.3 × 1000 = 300 instead of 280, and
  // the style comes from `macStyle`.
  shortOs2.os2Length = 77;
  shortOs2.macStyle = 2;
  cases.push_back({"OS/2 of 77 bytes is ignored", shortOs2, [](const FaceInfo& f) {
                     EXPECT_EQ(f.style, FontStyle::Italic);
                     EXPECT_EQ(f.strikeoutPosition, 300);
                     EXPECT_FALSE(f.winMetrics);
                   }});
  SyntheticFace version1;
  // The x-height and cap height fields arrived with version 2, so the 480 and 660 of this face
  // must be ignored in favour of 500 and 700. Strikeout exists in version 1 and is still read.
  version1.os2Version = 1;
  version1.weightClass = 0;
  version1.fsSelection = 1 << 9;  // OBLIQUE
  cases.push_back({"OS/2 version 1, weight class 0", version1, [](const FaceInfo& f) {
                     EXPECT_EQ(f.weight, 400);
                     EXPECT_EQ(f.style, FontStyle::Italic);
                     EXPECT_EQ(f.capHeight, 700);
                     EXPECT_EQ(f.xHeight, 500);
                     EXPECT_EQ(f.strikeoutPosition, 280);
                   }});
  SyntheticFace typo;
  typo.fsSelection = 1 << 7;
  // Positive on purpose. Taken with its sign, hhea would give 800 − 200 + 90 = 690, less than the
  // Windows height of 700, and the expected gap of 390 would collapse to 0.
  typo.descender = 200;
  typo.typoDescender = 250;  // stored positive: negated
  // A negative gap is passed through, not clamped to zero.
  typo.typoLineGap = -20;
  typo.winAscent = 600;
  typo.winDescent = 100;
  cases.push_back({"typo metrics", typo, [](const FaceInfo& f) {
                     EXPECT_EQ(f.ascender, 750);
                     EXPECT_EQ(f.descender, -250);
                     EXPECT_EQ(f.lineGap, -20);
                     // From hhea before the replacement: 800 + 200 + 90 − 700.
                     EXPECT_EQ(*f.winMetrics, (WinMetrics{600, 100, 390}));
                   }});
  SyntheticFace heavy;
  heavy.weightClass = 1200;
  // A zero cap height or underline thickness counts as not set, so the defaults 0.7 × 1000 and
  // 0.05 × 1000 apply.
  heavy.capHeight = 0;
  // In 16.16 this is −720896 − 32768 = −753664, and divided by 65536 gives −11.5; the fraction
  // must survive.
  heavy.italicAngle = -(11 << 16) - (1 << 15);
  heavy.underlineThickness = 0;
  // Name 16 wins over name 1 for the family. Record 6 is absent, and the PostScript name then
  // falls back to the family, not to the full name.
  heavy.names = {{16, "Typographic"}, {1, "Legacy Family"}, {4, "Full Name"}};
  cases.push_back({"clamped weight, zero cap height", heavy, [](const FaceInfo& f) {
                     EXPECT_EQ(f.weight, 1000);
                     EXPECT_EQ(f.capHeight, 700);
                     EXPECT_EQ(f.italicAngle, -11.5);
                     EXPECT_EQ(f.underlineThickness, 50);
                     EXPECT_EQ(f.family, "Typographic");
                     EXPECT_EQ(f.fullName, "Full Name");
                     EXPECT_EQ(f.postscriptName, "Typographic");
                   }});
  SyntheticFace nameless;
  nameless.names = {};
  nameless.unitsPerEm = 0;  // HarfBuzz shapes such a face with 1000
  cases.push_back({"no names, no em", nameless, [](const FaceInfo& f) {
                     EXPECT_EQ(f.family, "Unknown");
                     EXPECT_EQ(f.fullName, "Unknown");
                     EXPECT_EQ(f.postscriptName, "Unknown");
                     EXPECT_EQ(f.unitsPerEm, 1000);
                   }});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(readOne(syntheticFont(c.face)));
  }
}

TEST(FaceInfoReading, NameRecordsByPriority) {
  // Macintosh, Unicode and Windows German records before Windows US English.
  std::vector<std::uint8_t> name;
  struct Record {
    std::uint16_t platform, encoding, language;
    std::string text;
  };
  // Ordered from weakest to strongest. Keeping the first `keep` records must therefore give the
  // text of the last one kept; a reader that took the first match would answer "Mac" each time.
  const std::vector<Record> records = {
      {1, 0, 0, "Mac"}, {0, 3, 0, "Unicode"}, {3, 1, 0x0407, "German"}, {3, 1, 0x0409, "English"}};
  putU16(name, 2, std::uint16_t(records.size()));
  // Strings start right after the 6-byte header and the 12-byte records, here at 6 + 12 × 4 = 54.
  // The insert after the loop relies on the last record's write ending at exactly that byte.
  putU16(name, 4, std::uint16_t(6 + 12 * records.size()));
  std::vector<std::uint8_t> storage;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& r = records[i];
    const std::size_t at = 6 + 12 * i;
    putU16(name, at, r.platform);
    putU16(name, at + 2, r.encoding);
    putU16(name, at + 4, r.language);
    // Name ID 1, the family name.
    putU16(name, at + 6, 1);
    const std::size_t start = storage.size();
    for (char c : r.text) {
      if (r.platform != 1) storage.push_back(0);  // UTF-16BE
      storage.push_back(std::uint8_t(c));
    }
    // Length and offset are in bytes, and the offset counts from the start of the string storage.
    // "Mac" is 3 bytes at 0, "Unicode" 14 bytes at 3, "German" 12 bytes at 17.
    putU16(name, at + 8, std::uint16_t(storage.size() - start));
    putU16(name, at + 10, std::uint16_t(start));
  }
  name.insert(name.end(), storage.begin(), storage.end());

  SyntheticFace face;
  face.names = {};
  for (std::size_t keep = 1; keep <= records.size(); ++keep) {
    auto tables = syntheticTables(face);
    std::vector<std::uint8_t> partial = name;
    // Only the count shrinks. Records beyond it stay as unused bytes, so the storage offset of 54
    // still holds for each prefix.
    putU16(partial, 2, std::uint16_t(keep));
    tables["name"] = partial;
    EXPECT_EQ(readOne(sfntFile(tables)).family, records[keep - 1].text);
  }
}

// Takes the bytes by value, so the caller's font stays intact and calls can be nested to damage
// several fields.
std::vector<std::uint8_t> withU32(std::vector<std::uint8_t> bytes, std::size_t at,
                                  std::uint32_t value) {
  putU32(bytes, at, value);
  return bytes;
}

TEST(FaceInfoReading, DamagedFilesGiveTheirErrors) {
  const std::vector<std::uint8_t> good = syntheticFont(SyntheticFace());
  // Table records are sorted by tag: OS/2, head, hhea, name, post.
  const std::size_t headRecord = 12 + 16 * 1;
  const std::size_t hheaRecord = 12 + 16 * 2;
  // A collection of one face: the tag, a face count of 1 at byte 8 and the face's offset, 16, at
  // byte 12. The font itself follows directly at 16.
  std::vector<std::uint8_t> collection;
  putU32(collection, 0, 0x74746366);  // ttcf
  putU32(collection, 8, 1);
  putU32(collection, 12, 16);
  collection.insert(collection.end(), good.begin(), good.end());
  // Table offsets in a collection count from the start of the file.
  for (std::size_t record = 16 + 12; record < 16 + 12 + 16 * 5; record += 16) {
    putU32(collection, record + 8, testing::getU32(collection, record + 8) + 16);
  }

  const std::string tooShort = "Not an OpenType font (too short)";
  const std::string notOpenType = "Not an OpenType font";
  const std::string woff = "WOFF/WOFF2 fonts must be decompressed before registering";
  const std::string missing = "Font is missing head/hhea tables";
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string error;
  };
  // Several values aim at overflow as well as range. A collection count of 0x40000000 times 4
  // bytes is 2^32, which wraps to 0 in 32 bits, and an offset of 0xFFFFFFF0 plus a small length
  // wraps to a small number. The 40-byte cut ends inside the directory, which needs 12 + 16 × 5 =
  // 92 bytes.
  const std::vector<Case> cases = {
      {"empty", {}, tooShort},
      {"11 bytes", std::vector<std::uint8_t>(good.begin(), good.begin() + 11), tooShort},
      {"WOFF", withU32(good, 0, 0x774F4646), woff},
      {"WOFF2", withU32(good, 0, 0x774F4632), woff},
      {"unknown tag", withU32(good, 0, 0x41424344), notOpenType},
      {"directory cut off", std::vector<std::uint8_t>(good.begin(), good.begin() + 40), tooShort},
      {"table count too large", withU32(good, 4, 0xFFFF0000), tooShort},
      {"collection count too large", withU32(collection, 8, 0x40000000), tooShort},
      {"collection face outside the file", withU32(collection, 12, 0x7FFFFFF0), tooShort},
      {"head outside the file", withU32(good, headRecord + 8, 0xFFFFFFF0), missing},
      {"head longer than the file", withU32(good, headRecord + 12, 0x7FFFFFFF), missing},
      {"zero-length head", withU32(good, headRecord + 12, 0), missing},
      {"zero-length hhea", withU32(good, hheaRecord + 12, 0), missing},
      {"head not named head", withU32(good, headRecord, 0x68656164 + 1), missing},
  };
  for (const auto& c : cases) {
    HbFontRegistry registry;
    try {
      registry.registerFont(c.bytes);
      ADD_FAILURE() << c.name << ": registered";
    } catch (const FontError& error) {
      EXPECT_EQ(error.what(), c.error) << c.name;
    }
    // A failed registration must leave no face behind.
    EXPECT_TRUE(registry.faces().empty()) << c.name;
  }
  // The undamaged collection registers, so the collection cases above fail because of their damage
  // and not because of how it was built.
  EXPECT_EQ(readOne(collection).family, "Synthetic");
}

TEST(FaceInfoReading, LyingOptionalTablesFallBackToDefaults) {
  const std::vector<std::uint8_t> good = syntheticFont(SyntheticFace());
  const std::size_t os2Record = 12;
  const std::size_t nameRecord = 12 + 16 * 3;
  const std::size_t postRecord = 12 + 16 * 4;
  // Three kinds of damage at once: OS/2 starts outside the file, post has length zero, and name is
  // 3 bytes long, shorter than its own 6-byte header. Unlike head and hhea, these tables are
  // optional, so the face still registers.
  auto lying = withU32(withU32(good, os2Record + 8, 0xFFFFFF00), postRecord + 12, 0);
  lying = withU32(lying, nameRecord + 12, 3);
  const FaceInfo face = readOne(lying);
  EXPECT_EQ(face.family, "Unknown");
  EXPECT_EQ(face.capHeight, 700);
  EXPECT_EQ(face.underlinePosition, -100);
  EXPECT_FALSE(face.winMetrics);

  // A name table whose records and strings run past its end.
  auto tables = syntheticTables(SyntheticFace());
  // The count claims 5000 records, but the real ones come first and must still be found.
  putU16(tables["name"], 2, 5000);
  EXPECT_EQ(readOne(sfntFile(tables)).family, "Synthetic");
  tables = syntheticTables(SyntheticFace());
  // The records are intact, but their strings now start at 65520, past the end of the table, so no
  // name can be read.
  putU16(tables["name"], 4, 0xFFF0);
  EXPECT_EQ(readOne(sfntFile(tables)).family, "Unknown");
}

TEST(FaceInfoReading, TruncatedRealFontsFailCleanlyOrRegister) {
  for (const char* file : {"LiberationSans-Regular.ttf", "texgyrepagella-regular.otf"}) {
    const FontBytes whole = builtInFont(file);
    for (std::size_t part = 0; part < 32; ++part) {
      // Cuts from 0 to 31/32 of the file, so the complete font is never among them.
      const std::size_t length = whole->size() * part / 32;
      std::vector<std::uint8_t> cut(whole->begin(), whole->begin() + std::ptrdiff_t(length));
      HbFontRegistry registry;
      try {
        // Either outcome passes: a cut may register or throw `FontError`, here or in the queries
        // below. Another exception type is not caught and fails the test.
        for (const auto& face : registry.registerFont(std::move(cut))) {
          // Whatever survived must still answer without reading out of range.
          registry.glyphFor(face.id, U'A');
          // Glyph 36 is asked for whatever `glyphFor` answered, so outlines and subsetting are
          // exercised even when the character map was lost.
          registry.glyphPath(face.id, 36);
          registry.subset(face.id, std::vector<std::uint32_t>{36});
        }
      } catch (const FontError&) {
      }
    }
  }
}

}  // namespace
}  // namespace brisle::typeset
