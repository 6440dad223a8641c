/*
 * Checks formatting of stories: setting, removing and clearing run properties over a text range,
 * changing the style and props of whole paragraphs, and finding what several records have in
 * common. The formatting functions change the story passed to them, splitting runs at the range
 * ends and joining neighbours that become equal, so run counts are checked as well as properties.
 * Run functions take text positions and paragraph functions take paragraph indexes; both accept a
 * range given backwards.
 */
#include <gtest/gtest.h>

#include "brisle/model/story_ops.h"
#include "story_fixtures.h"

namespace brisle::model {
namespace {

using namespace testing;

// The second part of the update lists members to remove and is empty here, so this only sets
// values.
PropsUpdate setting(std::string_view json) {
  return {parseJson(json), {}};
}

TEST(SetRunProps, FormatsExactlyTheRange) {
  Value story = storyOf({paragraphOf({"abcd"}), paragraphOf({"efgh"})});
  // The range is given end first. It covers "cd" in the first paragraph and "ef" in the second, so
  // both paragraphs are split.
  setRunProps(story, {1, 2}, {0, 2}, setting(R"({"fontWeight":700})"));
  // The reference is taken after the edit so that it shows the new runs.
  const Value& first = story["paragraphs"][0]["runs"];
  ASSERT_EQ(first.size(), 2u);
  EXPECT_FALSE(isBold(first[0]));
  EXPECT_TRUE(isBold(first[1]));
  EXPECT_EQ(first[1]["text"].asString(), "cd");
  EXPECT_EQ(runOf(story, 1, 0)["text"].asString(), "ef");
  EXPECT_TRUE(isBold(runOf(story, 1, 0)));
}

TEST(SetRunProps, RemovingAMemberRestoresInheritance) {
  Value story = storyOf({paragraphOf({"ab|bi"})});
  // The member is dropped from props, not stored with a default, so a style's weight can apply
  // again. Italic is not named and stays.
  setRunProps(story, {0, 0}, {0, 2}, PropsUpdate{Value::object(), {"fontWeight"}});
  EXPECT_EQ(runOf(story, 0, 0)["props"], parseJson(R"({"fontStyle":"italic"})"));
}

TEST(SetRunProps, CollapsedRangesFormatOnlyEmptyParagraphs) {
  Value story = storyOf({paragraphOf({"abcd"}), paragraphOf({""})});
  Value before = story;
  setRunProps(story, {0, 2}, {0, 2}, setting(R"({"fontWeight":700})"));
  // A collapsed range inside text covers no characters, so the story must stay equal to the copy
  // taken before.
  EXPECT_EQ(story, before);
  // An empty paragraph has just its one empty run to carry formatting, so here a collapsed range
  // does take effect, style id included.
  setRunProps(story, {1, 0}, {1, 0}, setting(R"({"fontWeight":700})"), Value("cs_x"));
  EXPECT_TRUE(isBold(runOf(story, 1, 0)));
  EXPECT_EQ(runOf(story, 1, 0)["styleId"].asString(), "cs_x");
}

TEST(SetRunProps, AnEmptyParagraphInsideTheRangeIsFormatted) {
  Value story = storyOf({paragraphOf({"ab"}), paragraphOf({""}), paragraphOf({"cd"})});
  // The range runs from after "a" to after "c". The middle paragraph has no characters but lies
  // inside it, so its empty run is formatted too.
  setRunProps(story, {0, 1}, {2, 1}, setting(R"({"underline":true})"), Value(nullptr));
  EXPECT_TRUE(runOf(story, 1, 0)["props"]["underline"].asBool());
  EXPECT_TRUE(runOf(story, 1, 0)["styleId"].isNull());
}

TEST(ClearRunFormatting, ResetsPropsAndOptionallyTheStyle) {
  Value run = styledRun("abcd|b").with("styleId", "cs_x");
  Value paragraph = Value::object(
      {{"styleId", nullptr}, {"props", Value::object()}, {"runs", Value::array({run})}});
  Value story = storyOf({paragraph});
  // Offsets 1 to 3 split "abcd" into "a", "bc" and "d"; the middle run loses its props and keeps
  // its style.
  clearRunFormatting(story, {0, 1}, {0, 3}, RunStyleHandling::Keep);
  ASSERT_EQ(story["paragraphs"][0]["runs"].size(), 3u);
  EXPECT_EQ(runOf(story, 0, 1)["props"], Value::object());
  EXPECT_EQ(runOf(story, 0, 1)["styleId"].asString(), "cs_x");
  // Without the last argument the style is reset as well. The three runs then match and join into
  // one.
  clearRunFormatting(story, {0, 0}, {0, 4});
  ASSERT_EQ(story["paragraphs"][0]["runs"].size(), 1u);
  EXPECT_TRUE(runOf(story, 0, 0)["styleId"].isNull());
}

TEST(ParagraphFormatting, AppliesToAClampedRangeInEitherOrder) {
  Value props = parseJson(R"({"align":"center","spaceAfter":2})");
  Value story = storyOf({paragraphOf({"a"}, "ps_a", props), paragraphOf({"b"}, "ps_a", props),
                         paragraphOf({"c"}, "ps_a", props)});
  // Indexes 9 and 1 are put in order and clamped to paragraphs 1 and 2, leaving paragraph 0 alone.
  // A null value is stored as a member, which is not the same as removal: list remains as null
  // while spaceAfter disappears.
  setParagraphProps(story, 9, 1,
                    PropsUpdate{parseJson(R"({"align":"right","list":null})"), {"spaceAfter"}});
  EXPECT_EQ(story["paragraphs"][0]["props"], props);
  EXPECT_EQ(story["paragraphs"][2]["props"], parseJson(R"({"align":"right","list":null})"));

  setParagraphStyle(story, 0, 1, "ps_h1");
  EXPECT_EQ(story["paragraphs"][0]["styleId"].asString(), "ps_h1");
  // By default a new style wipes the paragraph's own props; Keep, used below, leaves them in
  // place.
  EXPECT_EQ(story["paragraphs"][1]["props"], Value::object());
  setParagraphStyle(story, 2, 2, nullptr, ParagraphPropsHandling::Keep);
  EXPECT_TRUE(story["paragraphs"][2]["styleId"].isNull());
  EXPECT_EQ(story["paragraphs"][2]["props"]["align"].asString(), "right");
}

TEST(CommonProps, KeepsMembersEqualEverywhere) {
  // The second record lists its color members in another order, which still counts as equal, so
  // color is kept. It has no lang, and the other two disagree on it, so lang is dropped.
  std::vector<Value> records = {
      parseJson(R"({"fontSize":12,"color":{"space":"rgb","r":1,"g":0,"b":0},"lang":"en"})"),
      parseJson(R"({"color":{"g":0,"space":"rgb","b":0,"r":1},"fontSize":12})"),
      parseJson(R"({"fontSize":12,"color":{"space":"rgb","r":1,"g":0,"b":0},"lang":"fr"})")};
  EXPECT_EQ(commonProps(records),
            parseJson(R"({"fontSize":12,"color":{"space":"rgb","r":1,"g":0,"b":0}})"));
  // With no records the result is an empty object, not null.
  EXPECT_EQ(commonProps({}), Value::object());
}

}  // namespace
}  // namespace brisle::model
