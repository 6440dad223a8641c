// Nominal glyphs, outlines and subsets with retained glyph ids.

#include <gtest/gtest.h>
#include <hb-subset.h>

#include <cctype>

#include "brisle/typeset/fonts/font_registry.h"
#include "registered_fonts.h"

namespace brisle::typeset {
namespace {

using testing::builtInFont;
using testing::builtInRegistry;
using testing::registryWith;

TEST(Glyphs, NominalGlyphsAndOutlines) {
  const auto& registry = builtInRegistry();
  const std::string sans = "Liberation Sans|400|normal";
  // These ids belong to the bundled file itself; replacing it with another build of the font may
  // move them.
  EXPECT_EQ(registry.glyphFor(sans, U'A'), 36u);
  EXPECT_EQ(registry.glyphFor(sans, U'l'), 79u);
  // Glyph 0 is .notdef, so a 0 here means that the face does not cover the character.
  EXPECT_EQ(registry.glyphFor(sans, U'\u0915'), 0u);
  EXPECT_FALSE(registry.hasGlyph(sans, U'\u0915'));
  // Paths are in unscaled font units with y pointing up: this l is a bar 180 units wide, from x
  // 138 to 318, and 1484 high.
  EXPECT_EQ(registry.glyphPath(sans, 79), "M138,0L138,1484L318,1484L318,0L138,0Z");
  // A space has a glyph but no outline. Its path is empty, just like that of an id out of range,
  // so an empty path alone does not prove that a glyph is missing.
  EXPECT_EQ(registry.glyphPath(sans, registry.glyphFor(sans, U' ')), "");
  EXPECT_EQ(registry.glyphPath(sans, 1000000), "");  // no such glyph
  // CFF outlines come as cubic curves.
  const std::string pagella = "TeX Gyre Pagella|400|normal";
  const std::string& l = registry.glyphPath(pagella, registry.glyphFor(pagella, U'l'));
  EXPECT_TRUE(l.starts_with("M21,-3C63,-1 104,0 146,0C188,0 229,-1 271,-3L271,27")) << l;
}

// Whether a glyph path is a sequence of "M x,y", "L x,y", "Q x,y x,y",
// "C x,y x,y x,y" and "Z" with plain decimal numbers. A hand-written check:
// std::regex recurses per character and overflows the stack on long outlines.
bool followsPathGrammar(const std::string& path) {
  // The lambdas below share this cursor and move it forward as they read. A failed one may leave
  // it in the middle of a token, which is harmless because every caller gives up at once.
  std::size_t at = 0;
  // Takes an optional minus, at least one digit and, after a point, at least one more digit.
  // "-3.5" passes; "1." and ".5" do not.
  auto number = [&] {
    if (at < path.size() && path[at] == '-') ++at;
    std::size_t digits = at;
    // The cast matters: std::isdigit is undefined for negative values, which a plain char can
    // hold.
    while (at < path.size() && std::isdigit(static_cast<unsigned char>(path[at])))
      ++at;
    if (at == digits) return false;
    if (at < path.size() && path[at] == '.') {
      std::size_t fraction = ++at;
      while (at < path.size() && std::isdigit(static_cast<unsigned char>(path[at])))
        ++at;
      if (at == fraction) return false;
    }
    return true;
  };
  auto point = [&] {
    if (!number() || at >= path.size() || path[at] != ',') return false;
    ++at;
    return number();
  };
  auto points = [&](int count) {
    for (int i = 0; i < count; ++i) {
      // Exactly one space goes between points and none before the first. The bounds test comes
      // first, so the cursor is never read past the end.
      if (i > 0 && (at >= path.size() || path[at++] != ' ')) return false;
      if (!point()) return false;
    }
    return true;
  };
  while (at < path.size()) {
    char op = path[at++];
    // The number of points that follow each command, with -1 for an unknown one. In "M1,2 L3,4"
    // the space after the first point is read as a command and rejected.
    int count = op == 'M' || op == 'L' ? 1 : op == 'Q' ? 2 : op == 'C' ? 3 : op == 'Z' ? 0 : -1;
    if (count < 0 || !points(count)) return false;
  }
  return true;
}

TEST(Glyphs, OutlinesFollowThePathGrammar) {
  const auto& registry = builtInRegistry();
  // Checks the checker on known strings first, so that a pass on real outlines means something.
  EXPECT_TRUE(followsPathGrammar("M1,2L-3.5,4Q1,1 2,2C0,0 1,1 2,2Z"));
  EXPECT_FALSE(followsPathGrammar("M1,2 L3,4"));
  EXPECT_FALSE(followsPathGrammar("M1."));
  for (const char* id : {"Noto Sans|400|italic", "TeX Gyre Pagella|700|italic",
                         "Noto Sans JP|400|normal", "Noto Emoji|400|normal"}) {
    // Ids without an outline give an empty path, which the grammar accepts.
    for (std::uint32_t glyph = 0; glyph < 120; ++glyph) {
      const std::string& path = registry.glyphPath(id, glyph);
      EXPECT_TRUE(followsPathGrammar(path)) << id << " glyph " << glyph << ": " << path;
    }
  }
}

int glyphCount(const std::vector<std::uint8_t>& font) {
  // The blob borrows the vector's bytes without copying, so the font must outlive it. The face
  // holds its own reference to the blob, and both are released before returning.
  hb_blob_t* blob =
      hb_blob_create(reinterpret_cast<const char*>(font.data()), unsigned(font.size()),
                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  const int count = int(hb_face_get_glyph_count(face));
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return count;
}

TEST(Subsets, KeepGlyphIdsAndOutlines) {
  const auto& registry = builtInRegistry();
  ASSERT_TRUE(registry.canSubset());
  for (const char* id :
       {"Liberation Sans|400|normal", "TeX Gyre Pagella|400|normal", "Noto Sans SC|400|normal"}) {
    SCOPED_TRACE(id);
    std::vector<std::uint32_t> glyphs;
    // The loop runs over the whole array, the terminating U+0000 included, so there are six
    // entries, two of them for l.
    for (char32_t c : U"Hello")
      glyphs.push_back(registry.glyphFor(id, c));
    const std::vector<std::uint8_t> subset = registry.subset(id, glyphs);
    const auto whole = registry.getBytes(id);
    ASSERT_FALSE(subset.empty());
    EXPECT_LT(subset.size(), whole.size() / 4);
    // Ids are kept rather than renumbered, so the subset needs slots up to the highest one: with l
    // at 79 in Liberation Sans there must be at least 80 glyphs, however few have outlines.
    EXPECT_GT(glyphCount(subset), int(*std::max_element(glyphs.begin(), glyphs.end())));

    // The subset is a font of its own with the same outlines at the same ids.
    HbFontRegistry check;
    // The id is read back from the subset instead of being assumed equal to the original's.
    const std::string subsetId = check.registerFont(subset)[0].id;
    for (std::uint32_t glyph : glyphs) {
      EXPECT_EQ(check.glyphPath(subsetId, glyph), registry.glyphPath(id, glyph));
      EXPECT_FALSE(check.glyphPath(subsetId, glyph).empty());
    }
    EXPECT_EQ(check.glyphFor(subsetId, U'e'), registry.glyphFor(id, U'e'));
    EXPECT_FALSE(check.glyphPath(subsetId, 0).empty());  // .notdef keeps its outline
  }
}

TEST(Subsets, WithoutASubsetterTheWholeFileIsReturned) {
  FontRegistryOptions options;
  options.subsetting = false;
  auto registry = registryWith({"Carlito-Regular.ttf"}, options);
  EXPECT_FALSE(registry->canSubset());
  // With subsetting off this list has no effect on the result, which must equal the file byte for
  // byte.
  const std::vector<std::uint32_t> glyphs = {3, 4};
  const std::vector<std::uint8_t> bytes = registry->subset("Carlito|400|normal", glyphs);
  EXPECT_EQ(bytes, *builtInFont("Carlito-Regular.ttf"));
}

TEST(Faces, FeaturesComeFromGsubAndGpos) {
  // Small capitals are a substitution feature and kerning here a positioning one, so the two
  // checks cover both tables.
  const FaceRecord& record = builtInRegistry().record("Noto Sans|400|normal");
  EXPECT_TRUE(record.hasFeature("kern"));
  EXPECT_TRUE(record.hasFeature("smcp"));
  EXPECT_FALSE(record.hasFeature("zzzz"));
  EXPECT_EQ(hb_face_get_upem(record.hbFace.get()), 1000u);
  EXPECT_FALSE(builtInRegistry().record("Carlito|400|normal").hasFeature("smcp"));
}

}  // namespace
}  // namespace brisle::typeset
