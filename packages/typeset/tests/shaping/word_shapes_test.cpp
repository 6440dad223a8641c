// Shaping word by word through the word memo gives exactly the glyphs of
// shaping the whole run, in every built-in face that qualifies; faces whose
// layout tables see the space shape whole runs.

#include <gtest/gtest.h>
#include <hb.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "brisle/model/unicode/utf.h"
#include "brisle/typeset/shaping/shaping.h"
#include "shaping_fixtures.h"

namespace brisle::typeset {
namespace {

using testing::builtInFonts;

struct TestRun {
  std::string script;
  std::u16string text;
};

// Ligatures, kerning pairs, accents precomposed and decomposed, a mark after
// a space, double and edge spaces, joiners, soft hyphens, digits, quotes.
const TestRun RUNS[] = {
    {"Latn",
     u"  The office's affine fjord: AVATAR To Wa Ye, \u00ABquoted\u00BB (1/2) "
     u"caf\u00E9 cafe\u0301 na\u00EFve  x \u0301y f\u200Ci f\u200Dl co\u00ADop "
     u"10\u00A0km \u2014 \u201Cdone\u201D. "},
    {"Latn", u"Stra\u00DFe Vogel-Strau\u00DF \u0130stanbul \u1EA0\u1EB1ng ff fi fl ffi ffl st "},
    // Greek capitals in a run said to be Latin: the run must be shaped whole
    // where Greek reaches lookups that see the space.
    {"Latn", u"A \u03B1\u038E\u0388\u0393 \u0389 b "},
    {"Grek",
     u"\u039B\u03CC\u03B3\u03BF\u03C2 \u03BA\u03B1\u03B9 \u1F00\u03C1\u03C7\u03AE "
     u"\u0391\u0392\u0393 \u03B1\u0301\u03B2 \u0386 \u0388\u039D\u0391 \u0397 \u0389 "
     u"\u0391\u0398\u0389\u039D\u0391 \u03A9 \u038F\u03A1\u0391 \u03B1\u038E\u0388\u0393 \u0389"},
    {"Cyrl",
     u"\u0421\u044A\u0435\u0448\u044C \u0436\u0435 \u0435\u0449\u0451 \u0439\u043E\u0434 "
     u"\u0411\u0435\u043B\u0433\u0440\u0430\u0434"},
};

const std::map<std::string, std::uint32_t> FEATURE_SETS[] = {
    {}, {{"kern", 0}}, {{"liga", 0}, {"clig", 0}}, {{"smcp", 1}}};

const char* const LANGUAGES[] = {"", "de", "tr"};

// The run shaped in one HarfBuzz call, as the glyphs the shaper reports
// at size = units per em (one unit is one point) with `tracking`.
std::vector<ShapedGlyph> shapedWhole(const FaceRecord& face, const ShapedSegment& segment,
                                     bool atStart, bool atEnd) {
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_set_content_type(buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
  for (std::size_t i = 0; i < segment.cps.size(); ++i)
    hb_buffer_add(buffer, segment.cps[i], segment.clusters[i]);
  hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer, hb_script_from_string(segment.script.c_str(), -1));
  if (!segment.lang.empty()) {
    hb_buffer_set_language(buffer, hb_language_from_string(segment.lang.c_str(), -1));
  }
  hb_buffer_set_flags(buffer, static_cast<hb_buffer_flags_t>((atStart ? HB_BUFFER_FLAG_BOT : 0) |
                                                             (atEnd ? HB_BUFFER_FLAG_EOT : 0)));
  std::vector<hb_feature_t> features;
  for (const auto& [tag, value] : segment.features) {
    features.push_back({hb_tag_from_string(tag.c_str(), -1), value, HB_FEATURE_GLOBAL_START,
                        HB_FEATURE_GLOBAL_END});
  }
  hb_shape(face.hbFont.get(), buffer, features.data(), static_cast<unsigned>(features.size()));
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  std::vector<ShapedGlyph> glyphs;
  for (unsigned i = 0; i < count; ++i) {
    ShapedGlyph glyph;
    glyph.gid = infos[i].codepoint;
    glyph.cluster = static_cast<std::int32_t>(infos[i].cluster);
    glyph.ax = positions[i].x_advance;
    if (i + 1 == count || infos[i + 1].cluster != infos[i].cluster) glyph.ax += segment.tracking;
    glyph.dx = positions[i].x_offset;
    glyph.dy = positions[i].y_offset;
    glyph.unsafe = (hb_glyph_info_get_glyph_flags(&infos[i]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) != 0;
    glyphs.push_back(glyph);
  }
  hb_buffer_destroy(buffer);
  return glyphs;
}

// The index of the first glyph that differs, the shorter length when one
// list is a prefix of the other, or -1.
int firstDifference(const std::vector<ShapedGlyph>& a, const std::vector<ShapedGlyph>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (!(a[i] == b[i])) return static_cast<int>(i);
  }
  return a.size() == b.size() ? -1 : static_cast<int>(std::min(a.size(), b.size()));
}

// A segment over the run at paragraph offset `offset`, clusters counting
// UTF-16 units.
ShapedSegment segmentOver(const FaceRecord& face, const TestRun& run, std::size_t offset) {
  ShapedSegment segment;
  segment.fontId = face.info.id;
  segment.size = face.info.unitsPerEm;
  segment.script = run.script;
  segment.tracking = 7;
  for (std::size_t i = 0; i < run.text.size();) {
    const model::unicode::DecodedCodePoint d = model::unicode::codePointAt(run.text, i);
    segment.cps.push_back(d.cp);
    segment.clusters.push_back(static_cast<std::uint32_t>(offset + i));
    i += d.length;
  }
  segment.start = static_cast<std::uint32_t>(offset);
  segment.end = static_cast<std::uint32_t>(offset + run.text.size());
  return segment;
}

TEST(WordShapes, OnlyFacesWhoseLayoutNeverSeesTheSpaceQualify) {
  const HbFontRegistry& fonts = builtInFonts();
  struct Case {
    const char* family;
    const char* script;
    bool wordByWord;
  };
  // Liberation Sans kerns against the space; Carlito's contextual forms
  // look at the space, but only around Greek capitals.
  const Case cases[] = {{"Noto Sans", "Latn", true},
                        {"Noto Serif", "Grek", true},
                        {"Liberation Sans", "Latn", false},
                        {"Carlito", "Latn", true},
                        {"Carlito", "Grek", false}};
  for (const Case& c : cases) {
    const FaceInfo& face = fonts.match(c.family, 400, FontStyle::Normal);
    EXPECT_EQ(shapesWordByWord(fonts.record(face.id), c.script), c.wordByWord)
        << c.family << " " << c.script;
  }
}

TEST(WordShapes, MatchShapingTheWholeRunInEveryBuiltInFace) {
  const HbFontRegistry& fonts = builtInFonts();
  clearWordShapes();
  int qualified = 0;
  for (const FaceInfo& info : fonts.faces()) {
    const FaceRecord& face = fonts.record(info.id);
    if (!fonts.hasGlyph(face, U'a')) continue;
    qualified += shapesWordByWord(face, "Latn") ? 1 : 0;
    for (const TestRun& run : RUNS) {
      for (const auto& features : FEATURE_SETS) {
        for (const char* lang : LANGUAGES) {
          for (int edges = 0; edges < 4; ++edges) {
            const bool atStart = edges & 1, atEnd = edges & 2;
            ShapedSegment segment = segmentOver(face, run, atStart ? 0 : 5);
            segment.features = features;
            segment.lang = lang;
            const std::vector<ShapedGlyph> expected = shapedWhole(face, segment, atStart, atEnd);
            // Twice: the second time the words come from the memo.
            for (int pass = 0; pass < 2; ++pass) {
              const std::vector<ShapedGlyph> glyphs =
                  shapeSegment(fonts, segment, segment.cps, segment.clusters,
                               atStart ? AtParagraphStart::Yes : AtParagraphStart::No,
                               atEnd ? AtParagraphEnd::Yes : AtParagraphEnd::No);
              ASSERT_EQ(firstDifference(glyphs, expected), -1)
                  << info.id << " " << run.script << " " << lang << " " << features.size()
                  << " features, edges " << edges << ", pass " << pass;
            }
          }
        }
      }
    }
  }
  EXPECT_GE(qualified, 8);
  EXPECT_GT(wordShapeCount(), 0u);
  clearWordShapes();
  EXPECT_EQ(wordShapeCount(), 0u);
}

TEST(WordShapes, TheMemoStaysBounded) {
  // 70,000 distinct words in one run: the memo empties itself on the way
  // and the glyphs are still those of the whole run.
  const HbFontRegistry& fonts = builtInFonts();
  const FaceRecord& face = fonts.record(fonts.match("Noto Sans", 400, FontStyle::Normal).id);
  std::u16string text;
  for (int n = 0; n < 70000; ++n) {
    int k = n;  // in base 26, least significant letter first
    do {
      text.push_back(static_cast<char16_t>(u'a' + k % 26));
      k /= 26;
    } while (k > 0);
    text.push_back(u' ');
  }
  clearWordShapes();
  const ShapedSegment segment = segmentOver(face, {"Latn", text}, 0);
  const std::vector<ShapedGlyph> glyphs = shapeSegment(
      fonts, segment, segment.cps, segment.clusters, AtParagraphStart::Yes, AtParagraphEnd::Yes);
  EXPECT_EQ(firstDifference(glyphs, shapedWhole(face, segment, true, true)), -1);
  EXPECT_GT(wordShapeCount(), 0u);
  EXPECT_LT(wordShapeCount(), 70000u);
}

TEST(WordShapes, UpperCasingThatLengthensTheTextShapesTheWholeRun) {
  // "STRASSE" from "Straße": both S of ß carry its offset.
  const HbFontRegistry& fonts = builtInFonts();
  const FaceRecord& face = fonts.record(fonts.match("Noto Sans", 400, FontStyle::Normal).id);
  ShapedSegment segment = segmentOver(face, {"Latn", u"STRASSE AB"}, 0);
  segment.clusters = {0, 1, 2, 3, 4, 4, 5, 6, 7, 8};
  const std::vector<ShapedGlyph> expected = shapedWhole(face, segment, true, true);
  EXPECT_EQ(shapeSegment(fonts, segment, segment.cps, segment.clusters, AtParagraphStart::Yes,
                         AtParagraphEnd::Yes),
            expected);
}

}  // namespace
}  // namespace brisle::typeset
