/*
 * Covers copying a text range out of a story as a list of paragraphs and inserting such a list at
 * a position. Extraction leaves the story as it was, while insertion changes it and returns the
 * position just after the inserted text. The style checks fix which paragraph's style survives
 * where two are joined. One test feeds the output of the first operation into the second and
 * expects the original paragraphs back.
 */
#include <gtest/gtest.h>

#include "brisle/model/story_ops.h"
#include "story_fixtures.h"

namespace brisle::model {
namespace {

using namespace testing;
using Texts = std::vector<std::string>;

TEST(ExtractParagraphs, CutsTheFirstAndLastToTheRange) {
  Value story = storyOf({paragraphOf({"ab|b", "cd"}, "ps_a"), paragraphOf({"mid"}, "ps_b"),
                         paragraphOf({"wxyz"}, "ps_c")});
  Value before = story;
  // The range is given backwards and runs from after "a" to after "w". The first copy joins the
  // bold "b" with the plain "cd", and the middle paragraph is copied whole.
  Value copies = extractParagraphs(story, {2, 1}, {0, 1});
  EXPECT_EQ(story, before);
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_EQ(paragraphText(copies[0]), "bcd");
  EXPECT_TRUE(isBold(copies[0]["runs"][0]));
  EXPECT_EQ(copies[0]["styleId"].asString(), "ps_a");
  EXPECT_EQ(paragraphText(copies[1]), "mid");
  EXPECT_EQ(paragraphText(copies[2]), "w");
}

TEST(ExtractParagraphs, AnEmptyPartIsAParagraphWithOneEmptyRun) {
  Value story = storyOf({paragraphOf({"ab|b"}), paragraphOf({"cd"})});
  // This range holds nothing but the paragraph break. Both sides still give a paragraph, and the
  // first keeps the bold of the text it was cut from.
  Value copies = extractParagraphs(story, {0, 2}, {1, 0});
  ASSERT_EQ(copies.size(), 2u);
  for (const Value& copy : copies.elements()) {
    ASSERT_EQ(copy["runs"].size(), 1u);
    EXPECT_EQ(copy["runs"][0]["text"].asString(), "");
  }
  EXPECT_TRUE(isBold(copies[0]["runs"][0]));
}

TEST(InsertParagraphs, OneParagraphJoinsTheTarget) {
  Value story = storyOf({paragraphOf({"abcd"}, "ps_a")});
  Value pasted = Value::array({paragraphOf({"XY|b"}, "ps_other")});
  // Two characters inserted at offset 2 end at 4. A single paragraph gives only its runs, so the
  // target's style stays and ps_other is dropped.
  EXPECT_EQ(insertParagraphs(story, {0, 2}, pasted), (TextPosition{0, 4}));
  EXPECT_EQ(texts(story), Texts{"abXYcd"});
  EXPECT_EQ(story["paragraphs"][0]["styleId"].asString(), "ps_a");
  EXPECT_TRUE(isBold(runOf(story, 0, 1)));
}

TEST(InsertParagraphs, SeveralParagraphsCarryTheTailIntoTheLast) {
  Value story = storyOf({paragraphOf({"abcd"}, "ps_a")});
  Value pasted = Value::array({paragraphOf({"one"}, "ps_x"), paragraphOf({"two"}, "ps_y")});
  // "one" joins "ab", and the tail "cd" moves behind "two". The returned offset 3 is the length of
  // "two", so it lies before the moved tail.
  EXPECT_EQ(insertParagraphs(story, {0, 2}, pasted), (TextPosition{1, 3}));
  EXPECT_EQ(texts(story), (Texts{"abone", "twocd"}));
  EXPECT_EQ(story["paragraphs"][0]["styleId"].asString(), "ps_a");
  // The last inserted paragraph keeps its own style although it now holds the target's tail.
  EXPECT_EQ(story["paragraphs"][1]["styleId"].asString(), "ps_y");
  // "two" and "cd" have equal formatting, so they end up as one run.
  ASSERT_EQ(story["paragraphs"][1]["runs"].size(), 1u);
}

TEST(InsertParagraphs, ExtractThenInsertRoundTrips) {
  Value story = storyOf({paragraphOf({"ab|b", "cd"}, "ps_a"), paragraphOf({"ef"}, "ps_b")});
  Value copies = extractParagraphs(story, {0, 0}, {1, 2});
  // The target already has ps_a because the first inserted paragraph does not bring its style
  // along; any other style here would break the comparison.
  Value target = storyOf({paragraphOf({""}, "ps_a")});
  insertParagraphs(target, {0, 0}, copies);
  EXPECT_EQ(target["paragraphs"], story["paragraphs"]);
  Value unchanged = target;
  EXPECT_EQ(insertParagraphs(target, {1, 1}, Value::array()), (TextPosition{1, 1}));
  // An empty list must leave the story untouched, down to the same node, and return the given
  // position.
  EXPECT_TRUE(target.sameNode(unchanged));
}

}  // namespace
}  // namespace brisle::model
