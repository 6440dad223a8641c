// Pieces of segments for lines that begin or end inside them, hyphens, and
// list markers.

#include <gtest/gtest.h>

#include "brisle/typeset/shaping/shaping.h"
#include "shaping_fixtures.h"

namespace brisle::typeset {
namespace {

using testing::builtInFonts;
using testing::charProps;
using testing::paragraphOf;
using testing::prepare;
using testing::RunSpec;
using testing::totalAdvance;

// The piece's code points shaped on their own with the given flags.
std::vector<ShapedGlyph> shapedAlone(const ShapedSegment& segment, std::size_t a, std::size_t b,
                                     AtParagraphStart atStart, AtParagraphEnd atEnd) {
  std::vector<char32_t> cps;
  std::vector<std::uint32_t> clusters;
  for (std::size_t i = 0; i < segment.cps.size(); ++i) {
    if (segment.clusters[i] >= a && segment.clusters[i] < b) {
      cps.push_back(segment.cps[i]);
      clusters.push_back(segment.clusters[i]);
    }
  }
  return shapeSegment(builtInFonts(), segment, cps, clusters, atStart, atEnd);
}

TEST(SegmentPieces, SafePositions) {
  const PreparedParagraph prepared = prepare(paragraphOf("a fit"));
  const ShapedSegment& segment = prepared.segments[0];
  struct Case {
    std::size_t pos;
    bool safe;
  };
  // "fi" is one ligature glyph with cluster 2: nothing starts at 3.
  const Case cases[] = {{0, true}, {1, true}, {2, true}, {3, false},
                        {4, true}, {5, true}, {9, true}};
  for (const Case& c : cases)
    EXPECT_EQ(isSafeBreak(segment, c.pos), c.safe) << c.pos;
}

TEST(SegmentPieces, WholeSafeAndReshapedPieces) {
  const PreparedParagraph prepared = prepare(paragraphOf("a fit"));
  const ShapedSegment& segment = prepared.segments[0];
  const HbFontRegistry& fonts = builtInFonts();

  EXPECT_EQ(pieceGlyphs(fonts, prepared, segment, 0, 5), segment.glyphs);

  // Cut at safe positions: the segment's own glyphs of the piece.
  const std::vector<ShapedGlyph> safe = pieceGlyphs(fonts, prepared, segment, 2, 5);
  ASSERT_EQ(safe.size(), 2u);  // the ligature and "t"
  EXPECT_EQ(safe[0], segment.glyphs[2]);

  // Cut inside the ligature: both pieces are shaped anew, with the
  // paragraph-edge flags of where they lie.
  const std::vector<ShapedGlyph> head = pieceGlyphs(fonts, prepared, segment, 0, 3);
  const std::vector<ShapedGlyph> tail = pieceGlyphs(fonts, prepared, segment, 3, 5);
  EXPECT_EQ(head, shapedAlone(segment, 0, 3, AtParagraphStart::Yes, AtParagraphEnd::No));
  EXPECT_EQ(tail, shapedAlone(segment, 3, 5, AtParagraphStart::No, AtParagraphEnd::Yes));
  ASSERT_EQ(head.size(), 3u);  // "a", " ", "f"
  EXPECT_EQ(head[2].cluster, 2);
  ASSERT_EQ(tail.size(), 2u);  // "i", "t"
  EXPECT_EQ(tail[0].cluster, 3);
}

TEST(SegmentPieces, UnsafeArabicJoinsAreReshaped) {
  model::CharProps arabic = charProps();
  arabic.lang = "ar";
  const PreparedParagraph prepared =
      prepare(paragraphOf(std::vector<RunSpec>{{"\u0633\u0644\u0627\u0645\u0633", arabic}}));
  const ShapedSegment& segment = prepared.segments[0];
  ASSERT_EQ(segment.script, "Arab");
  // Between two joining letters the forms depend on each other.
  const std::size_t cut = 4;
  ASSERT_FALSE(isSafeBreak(segment, cut));
  const std::vector<ShapedGlyph> head = pieceGlyphs(builtInFonts(), prepared, segment, 0, cut);
  EXPECT_EQ(head, shapedAlone(segment, 0, cut, AtParagraphStart::Yes, AtParagraphEnd::No));
}

TEST(Hyphens, ShapedOncePerSegmentWithoutTracking) {
  model::CharProps tracked = charProps();
  tracked.tracking = 100;
  const PreparedParagraph prepared =
      prepare(paragraphOf(std::vector<RunSpec>{{"typesetting\tword", tracked}}));
  const HbFontRegistry& fonts = builtInFonts();
  const ShapedSegment& segment = prepared.segments[0];
  const std::vector<ShapedGlyph>& hyphen = hyphenGlyphs(fonts, prepared, segment);
  ASSERT_EQ(hyphen.size(), 1u);
  EXPECT_EQ(hyphen[0].gid, fonts.glyphFor(segment.fontId, U'\u2010'));
  EXPECT_EQ(hyphen[0].cluster, -1);
  EXPECT_EQ(&hyphenGlyphs(fonts, prepared, segment), &hyphen);  // memoised

  // Untracked: the same advance as an untracked paragraph's hyphen.
  const PreparedParagraph plain = prepare(paragraphOf("typesetting"));
  EXPECT_DOUBLE_EQ(hyphen[0].ax, hyphenGlyphs(fonts, plain, plain.segments[0])[0].ax);

  struct Case {
    std::size_t position;
    bool hasHyphen;
  };
  const Case cases[] = {{0, false}, {1, true}, {5, true}, {11, true}, {12, false}, {13, true}};
  for (const Case& c : cases) {
    const double width = hyphenWidth(fonts, prepared, c.position);
    if (c.hasHyphen) {
      EXPECT_GT(width, 0) << c.position;
    } else {
      EXPECT_EQ(width, 0) << c.position;
    }
  }
}

TEST(Hyphens, HyphenMinusWhenTheFaceLacksTheHyphen) {
  const PreparedParagraph prepared =
      prepare(paragraphOf(std::vector<RunSpec>{{"typesetting", charProps("Caladea")}}));
  const ShapedSegment& segment = prepared.segments[0];
  ASSERT_EQ(builtInFonts().record(segment.fontId).info.family, "Caladea");
  const std::vector<ShapedGlyph>& hyphen = hyphenGlyphs(builtInFonts(), prepared, segment);
  ASSERT_EQ(hyphen.size(), 1u);
  EXPECT_EQ(hyphen[0].gid, builtInFonts().glyphFor(segment.fontId, U'-'));
}

TEST(ListMarkers, ShapedInTheBaseFaceWithFallback) {
  ParagraphInput input = paragraphOf("Item");
  input.marker = "12.";
  const PreparedParagraph numbered = prepare(input);
  ASSERT_TRUE(numbered.marker);
  ASSERT_EQ(numbered.marker->segments.size(), 1u);
  const ShapedSegment& number = numbered.marker->segments[0];
  EXPECT_EQ(number.fontId, "Noto Sans|400|normal");
  EXPECT_DOUBLE_EQ(number.size, 10);
  EXPECT_EQ(number.glyphs.size(), 3u);
  for (const ShapedGlyph& glyph : number.glyphs)
    EXPECT_EQ(glyph.cluster, -1);
  EXPECT_NEAR(numbered.marker->width, totalAdvance(number.glyphs), 1e-12);
  // The marker takes no part in the paragraph's widths.
  EXPECT_NEAR(numbered.prefix.back(), prepare(paragraphOf("Item")).prefix.back(), 1e-12);

  // A check mark Noto Sans lacks comes from a symbol face, the rest stays.
  input.marker = "\u2713 a";
  const PreparedParagraph checked = prepare(input);
  ASSERT_TRUE(checked.marker);
  ASSERT_EQ(checked.marker->segments.size(), 2u);
  EXPECT_NE(checked.marker->segments[0].fontId, "Noto Sans|400|normal");
  EXPECT_EQ(checked.marker->segments[1].fontId, "Noto Sans|400|normal");
  EXPECT_EQ(checked.marker->segments[1].cps, (std::vector<char32_t>{U' ', U'a'}));

  EXPECT_FALSE(prepare(paragraphOf("Item")).marker);
}

}  // namespace
}  // namespace brisle::typeset
