// The engine's caches: an unchanged version recomputes nothing, an edit
// recomputes only what it touched, and unused entries age out.

#include <gtest/gtest.h>

#include "brisle/model/json.h"
#include "brisle/typeset/layout/generation_cache.h"
#include "brisle/typeset/layout/typeset_engine.h"
#include "layout_fixtures.h"

namespace brisle::typeset {
namespace {

using testing::paragraph;
using testing::TestPublication;
using testing::textFrame;
using testing::words;

// A story of 30 paragraphs through frames on three pages.
model::Value threePageStory() {
  // One frame per page, all the same size. The order of the ids given to story() is the order in
  // which the text runs on from frame to frame.
  TestPublication pub(3);
  std::vector<model::Value> paragraphs;
  // The index at the front and the growing length, 20 to 49 words, make the 30 texts differ. Equal
  // paragraphs would share one prepared form, and the tests that count 30 shaped paragraphs would
  // see fewer.
  for (std::size_t i = 0; i < 30; ++i)
    paragraphs.push_back(paragraph(std::to_string(i) + " " + words(20 + i)));
  pub.story("story_a", std::move(paragraphs), {"text_a", "text_b", "text_c"});
  pub.onPage(0, textFrame("text_a", "story_a", 50, 50, 300, 700));
  pub.onPage(1, textFrame("text_b", "story_a", 50, 50, 300, 700));
  pub.onPage(2, textFrame("text_c", "story_a", 50, 50, 300, 700));
  return pub.doc;
}

// Gives back a changed copy, so the caller can lay out both versions with one engine. The path
// goes to run 0, which is the whole text because paragraph() makes a single run.
model::Value retyped(const model::Value& doc, std::size_t para, const std::string& text) {
  return model::setIn(doc,
                      {std::string("stories"), std::string("story_a"), std::string("paragraphs"),
                       para, std::string("runs"), std::size_t{0}, std::string("text")},
                      model::Value(text));
}

// Compares text ranges and run texts exactly but positions within 1e-9, since a line reused at
// another height may add up its coordinates in a different order. An ASSERT here leaves only this
// helper; the calling test goes on.
void expectSameLines(const DocumentLayout& a, const DocumentLayout& b) {
  ASSERT_EQ(a.frames.size(), b.frames.size());
  for (const auto& [key, frame] : a.frames) {
    // With equal sizes, finding each key of a in b proves the key sets equal; at() throws for a
    // missing one.
    const FrameLayout& other = b.frames.at(key);
    ASSERT_EQ(frame.lines.size(), other.lines.size()) << key;
    for (std::size_t i = 0; i < frame.lines.size(); ++i) {
      EXPECT_EQ(frame.lines[i].para, other.lines[i].para);
      EXPECT_EQ(frame.lines[i].start, other.lines[i].start);
      EXPECT_EQ(frame.lines[i].end, other.lines[i].end);
      EXPECT_NEAR(frame.lines[i].top, other.lines[i].top, 1e-9);
      EXPECT_NEAR(frame.lines[i].baseline, other.lines[i].baseline, 1e-9);
      ASSERT_EQ(frame.lines[i].runs.size(), other.lines[i].runs.size());
      for (std::size_t r = 0; r < frame.lines[i].runs.size(); ++r) {
        EXPECT_EQ(frame.lines[i].runs[r].text, other.lines[i].runs[r].text);
        // One glyph stands for its run's vertical position, so each run compared needs at least
        // one glyph.
        EXPECT_NEAR(frame.lines[i].runs[r].glyphs[0].y, other.lines[i].runs[r].glyphs[0].y, 1e-9);
      }
    }
    EXPECT_EQ(frame.overflow, other.overflow);
  }
}

TEST(LayoutCaches, ASecondLayoutOfAnUnchangedVersionRecomputesNothing) {
  const model::Value doc = threePageStory();
  TypesetEngine engine(testing::layoutFonts());
  const DocumentLayout first = engine.layout(doc);
  EXPECT_EQ(engine.lastStats().paragraphsShaped, 30u);
  // Paragraphs of 20 words and more wrap in a frame 292 pt wide inside its insets, so there are
  // more line lookups than paragraphs.
  EXPECT_GT(engine.lastStats().lineCacheMisses, 30u);

  const DocumentLayout second = engine.layout(doc);
  const LayoutStats& stats = engine.lastStats();
  EXPECT_EQ(stats.paragraphsShaped, 0u);
  EXPECT_EQ(stats.lineCacheMisses, 0u);
  EXPECT_EQ(stats.compositionMisses, 0u);
  EXPECT_EQ(stats.contentMisses, 0u);
  // A lower bound, because a pass may look a paragraph up more than once.
  EXPECT_GE(stats.paragraphCacheHits, 30u);
  EXPECT_GT(stats.lineCacheHits, 30u);
  expectSameLines(first, second);
}

TEST(LayoutCaches, RetypingOneParagraphPreparesOnlyIt) {
  const model::Value doc = threePageStory();
  TypesetEngine engine(testing::layoutFonts());
  engine.layout(doc);
  // Copied before the next layout, because the statistics describe the latest pass only.
  const std::size_t linesBefore = engine.lastStats().lineCacheMisses;

  // A longer paragraph 3 pushes every later line down.
  const model::Value edited = retyped(doc, 3, "3 " + words(43) + " and a few more words here");
  const DocumentLayout layout = engine.layout(edited);
  const LayoutStats& stats = engine.lastStats();
  EXPECT_EQ(stats.paragraphsShaped, 1u);
  // A quarter leaves room for the new lines of paragraph 3, but not for setting the 26 paragraphs
  // below it again just because they moved.
  EXPECT_LT(stats.lineCacheMisses, linesBefore / 4);
  // Compared with a layout made without this engine's caches, so that a reused line left at its
  // old height would show.
  expectSameLines(layout, layoutDocument(edited, testing::layoutFonts()));
}

TEST(LayoutCaches, IdenticalParagraphsShareOnePreparedForm) {
  TestPublication pub;
  pub.story("story_a", {paragraph("Same text"), paragraph("Same text")}, {"text_a"});
  pub.story("story_b", {paragraph("Same text")}, {"text_b"});
  pub.onPage(0, textFrame("text_a", "story_a", 50, 50, 200, 100));
  pub.onPage(0, textFrame("text_b", "story_b", 50, 200, 200, 100));
  TypesetEngine engine(testing::layoutFonts());
  engine.layout(pub.doc);
  // Three lookups make one miss and two hits. The third paragraph is in another story, so sharing
  // depends on content and not on where the paragraph stands.
  EXPECT_EQ(engine.lastStats().paragraphsShaped, 1u);
  EXPECT_EQ(engine.lastStats().paragraphCacheHits, 2u);
}

TEST(LayoutCaches, ClearingTheCachesPreparesEverythingAgain) {
  const model::Value doc = threePageStory();
  TypesetEngine engine(testing::layoutFonts());
  engine.layout(doc);
  engine.clearCache();
  engine.layout(doc);
  // Without clearCache() this second pass would shape none, as the test of an unchanged version
  // shows.
  EXPECT_EQ(engine.lastStats().paragraphsShaped, 30u);
}

TEST(LayoutCaches, TheLastLayoutHandsTheCachesOverAndLeavesThemEmpty) {
  const model::Value doc = threePageStory();
  // Laid out exactly once, so its statistics stay those of a first pass and serve as the reference
  // in both rounds below.
  TypesetEngine fresh(testing::layoutFonts());
  const DocumentLayout expected = fresh.layout(doc);
  for (const bool warm : {false, true}) {
    SCOPED_TRACE(warm ? "after a layout" : "on a fresh engine");
    TypesetEngine engine(testing::layoutFonts());
    // The warm round has cached entries to hand over, the cold one has to compute them during
    // lastLayout itself; the result must be the same.
    if (warm) engine.layout(doc);
    expectSameLines(engine.lastLayout(doc), expected);
    // Nothing is left to look up: the next pass does what a first one does.
    engine.layout(doc);
    // An entry left behind by lastLayout would turn a miss into a hit and make these counts
    // smaller than the reference.
    EXPECT_EQ(engine.lastStats().paragraphsShaped, fresh.lastStats().paragraphsShaped);
    EXPECT_EQ(engine.lastStats().lineCacheMisses, fresh.lastStats().lineCacheMisses);
    EXPECT_EQ(engine.lastStats().contentMisses, fresh.lastStats().contentMisses);
  }
}

TEST(GenerationCache, HandingOverGivesEachEntryAwayOnce) {
  GenerationCache<int> cache;
  cache.set("kept", 1);
  // While handing over, a hit takes its entry out of the cache and a miss stores nothing, so the
  // cache can only shrink.
  cache.handOver(true);
  EXPECT_EQ(cache.get("kept", [] { return 2; }), 1);  // handed over and forgotten
  EXPECT_EQ(cache.get("kept", [] { return 2; }), 2);  // computed, not stored
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.hits(), 1u);
  EXPECT_EQ(cache.misses(), 1u);
  cache.handOver(false);
  // Getting 3 shows that the 2 computed above was not kept; with handing over switched off the new
  // value is stored again.
  EXPECT_EQ(cache.get("kept", [] { return 3; }), 3);
  EXPECT_EQ(cache.size(), 1u);
}

TEST(GenerationCache, DropsEntriesUnusedInTwoConsecutiveGenerations) {
  GenerationCache<int> cache;
  EXPECT_EQ(cache.get("a", [] { return 1; }), 1);
  // The second function would return 2, so getting 1 proves that it was not used.
  EXPECT_EQ(cache.get("a", [] { return 2; }), 1);
  EXPECT_EQ(cache.hits(), 1u);
  EXPECT_EQ(cache.misses(), 1u);
  cache.set("b", 3);
  cache.sweep();  // generation 1: both used in 0
  // A sweep also starts the hit and miss counts afresh.
  EXPECT_EQ(cache.hits(), 0u);
  EXPECT_EQ(cache.misses(), 0u);
  // Peeking counts as a use. This call alone makes b outlive a, which was last used in generation
  // 0.
  ASSERT_NE(cache.peek("b"), nullptr);  // b used in 1
  cache.sweep();                        // generation 2: a idle for one
  EXPECT_EQ(cache.size(), 2u);
  cache.sweep();  // generation 3: a idle for two, b for one
  // Last used in 0, a has sat out generations 1 and 2 and goes; b, used in 1, has sat out only 2
  // and stays.
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.peek("a"), nullptr);
  EXPECT_NE(cache.peek("b"), nullptr);
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
}  // namespace brisle::typeset
