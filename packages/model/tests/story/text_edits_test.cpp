/*
 * Exercises the operations that edit a story's text: finding and splitting runs, inserting text
 * and fields, splitting paragraphs and deleting ranges. The editing calls update the story in
 * place and report the caret as a paragraph index and a UTF-16 offset. Formatting follows the text
 * before the caret, and runs of equal format merge again after an edit. In the fixtures, "ab|b"
 * stands for the text "ab" in bold.
 */
#include <gtest/gtest.h>

#include "brisle/model/story_ops.h"
#include "story_fixtures.h"

namespace brisle::model {
namespace {

using namespace testing;
using Texts = std::vector<std::string>;

TEST(RunAt, TakesTheRunBeforeTheCaret) {
  Value field = Value::object({{"text", FIELD_TEXT},
                               {"styleId", nullptr},
                               {"props", Value::object()},
                               {"field", "pageNumber"}});
  Value paragraph = paragraphOf({"ab|b", "cd"});
  // Nothing precedes offset 0, so the first run is taken; offset 2 lies between both runs and
  // takes the left one.
  EXPECT_TRUE(isBold(runAt(paragraph, 0)));
  EXPECT_TRUE(isBold(runAt(paragraph, 2)));
  EXPECT_FALSE(isBold(runAt(paragraph, 3)));
  // The field fills offset 0 to 1, so a caret at 1 stands right after it, yet the bold text run
  // that follows supplies the format.
  Value fieldFirst = paragraph.with("runs", paragraph["runs"].inserted(0, field));
  EXPECT_TRUE(isBold(runAt(fieldFirst, 1))) << "fields never lend their format";
  // With no text run to turn to, the field run itself is returned.
  Value onlyField = paragraph.with("runs", Value::array({field}));
  EXPECT_TRUE(isFieldRun(runAt(onlyField, 1)));
  Value linked = styledRun("x").with("link", "https://brisle.example").with("field", "date");
  // The copy keeps the link but loses the field mark, otherwise typed text would become a second
  // field.
  Value copy = runLike(linked, "new");
  EXPECT_EQ(copy["link"].asString(), "https://brisle.example");
  EXPECT_FALSE(copy.has("field"));
}

TEST(SplitRunAt, SplitsInsideARunAndReportsBoundaries) {
  Value paragraph = paragraphOf({"ab|b", "cd"});
  // The result is the index of the run that starts at the offset. Offset 2 is already a boundary,
  // so nothing is cut.
  EXPECT_EQ(splitRunAt(paragraph, 2), 1u);
  EXPECT_EQ(paragraph["runs"].size(), 2u);
  EXPECT_EQ(splitRunAt(paragraph, 1), 1u);
  ASSERT_EQ(paragraph["runs"].size(), 3u);
  EXPECT_EQ(paragraph["runs"][1]["text"].asString(), "b");
  EXPECT_TRUE(isBold(paragraph["runs"][1]));
  // Offset 4 is the end of the paragraph, so the index is one past the last of the three runs.
  EXPECT_EQ(splitRunAt(paragraph, 4), 3u);
  EXPECT_EQ(splitRunAt(paragraph, 0), 0u);
}

TEST(InsertText, LineEndingsStartParagraphs) {
  Value story = storyOf({paragraphOf({"XY"}, "ps_body", parseJson(R"({"spaceAfter":3})"))});
  // "\r\n" counts as one break and the lone "\r" as another, giving three paragraphs. "XY" stood
  // after the caret and moves to the last one, behind "c", where the returned position points.
  TextPosition end = insertText(story, {0, 0}, "a\r\nb\rc");
  EXPECT_EQ(texts(story), (Texts{"a", "b", "cXY"}));
  EXPECT_EQ(end, (TextPosition{2, 1}));
  for (const Value& paragraph : story["paragraphs"].elements()) {
    EXPECT_EQ(paragraph["styleId"].asString(), "ps_body");
    EXPECT_EQ(paragraph["props"]["spaceAfter"].asNumber(), 3);
    EXPECT_EQ(paragraph["runs"].size(), 1u);
  }
}

TEST(InsertText, TakesTheFormatOfTheCharacterBeforeTheCaret) {
  struct Case {
    std::size_t offset;
    bool bold;
  };
  // Offset 2 is the border between bold and plain and takes the bold on its left; offset 3 follows
  // the plain "c".
  for (Case c : {Case{0, true}, Case{2, true}, Case{3, false}}) {
    Value story = storyOf({paragraphOf({"ab|b", "cd"})});
    TextPosition end = insertText(story, {0, c.offset}, "Z");
    EXPECT_EQ(end, (TextPosition{0, c.offset + 1}));
    std::string text = paragraphText(story["paragraphs"][0]);
    EXPECT_EQ(text[c.offset], 'Z');
    // The inserted character merged into the run whose format it took.
    const Value& runs = story["paragraphs"][0]["runs"];
    ASSERT_EQ(runs.size(), 2u) << c.offset;
    EXPECT_EQ(utf16Length(runs[0]["text"].asString()), c.bold ? 3u : 2u) << c.offset;
  }
}

TEST(InsertText, AnExplicitFormatWins) {
  Value story = storyOf({paragraphOf({"ab|b"})});
  RunFormat format{"cs_quote", parseJson(R"({"fontStyle":"italic"})")};
  insertText(story, {0, 1}, "Q", format);
  // The differing format prevents a merge, so "ab" is cut into "a", "Q" and "b".
  ASSERT_EQ(story["paragraphs"][0]["runs"].size(), 3u);
  const Value& inserted = runOf(story, 0, 1);
  EXPECT_EQ(inserted["styleId"].asString(), "cs_quote");
  EXPECT_EQ(inserted["props"], parseJson(R"({"fontStyle":"italic"})"));
}

TEST(InsertText, ClampsAndCountsUtf16) {
  Value story = storyOf({paragraphOf({"ab"})});
  // Paragraph 5 and offset 9 are clamped to the end of "ab". The emoji is four UTF-8 bytes but two
  // UTF-16 units, so the caret ends at 2 + 2 = 4.
  EXPECT_EQ(insertText(story, {5, 9}, "\xF0\x9F\x98\x80"), (TextPosition{0, 4}));
  EXPECT_EQ(texts(story), Texts{"ab\xF0\x9F\x98\x80"});
}

TEST(InsertField, AddsAFieldRunThatNeverMerges) {
  Value story = storyOf({paragraphOf({"ab|b"})});
  // A field counts as one unit, moving the caret from 1 to 2. It takes the bold of its neighbours
  // but stays a separate run.
  EXPECT_EQ(insertField(story, {0, 1}, FieldKind::PageCount), (TextPosition{0, 2}));
  ASSERT_EQ(story["paragraphs"][0]["runs"].size(), 3u);
  const Value& field = runOf(story, 0, 1);
  EXPECT_EQ(field["text"].asString(), FIELD_TEXT);
  EXPECT_EQ(field["field"].asString(), "pageCount");
  EXPECT_TRUE(isBold(field));
}

TEST(SplitParagraph, FollowsTheNextStyleOnlyAtTheEnd) {
  Value props = parseJson(R"({"spaceBefore":12,"dropCap":{"lines":3,"chars":1}})");
  Value heading = paragraphOf({"Title|b"}, "ps_h1", props);

  Value atEnd = storyOf({heading});
  // Offset 5 is the end of "Title", so the new paragraph takes the next style and drops the old
  // paragraph properties.
  EXPECT_EQ(splitParagraph(atEnd, {0, 5}, "ps_normal"), (TextPosition{1, 0}));
  const Value& next = atEnd["paragraphs"][1];
  EXPECT_EQ(next["styleId"].asString(), "ps_normal");
  EXPECT_EQ(next["props"], Value::object());
  // A paragraph without text still holds one empty run, which carries the format for later typing.
  ASSERT_EQ(next["runs"].size(), 1u);
  EXPECT_EQ(next["runs"][0]["text"].asString(), "");
  EXPECT_TRUE(isBold(next["runs"][0])) << "typing continues in the format before the caret";

  Value middle = storyOf({heading});
  splitParagraph(middle, {0, 2}, "ps_normal");
  EXPECT_EQ(texts(middle), (Texts{"Ti", "tle"}));
  EXPECT_EQ(middle["paragraphs"][1]["styleId"].asString(), "ps_h1");
  // A split in the middle copies the style and properties to the second half, except the drop cap,
  // which stays with the first.
  EXPECT_EQ(middle["paragraphs"][1]["props"], parseJson(R"({"spaceBefore":12})"));
  EXPECT_TRUE(middle["paragraphs"][0]["props"].has("dropCap"));

  // If the next style equals the current one, the properties are kept even at the end, again
  // without the drop cap.
  Value sameStyle = storyOf({heading});
  splitParagraph(sameStyle, {0, 5}, "ps_h1");
  EXPECT_EQ(sameStyle["paragraphs"][1]["props"], parseJson(R"({"spaceBefore":12})"));
}

TEST(SplitParagraph, AtTheStartKeepsTheFormatInBothHalves) {
  Value story = storyOf({paragraphOf({"ab|b"})});
  splitParagraph(story, {0, 0});
  EXPECT_EQ(texts(story), (Texts{"", "ab"}));
  EXPECT_TRUE(isBold(runOf(story, 0, 0)));
}

TEST(DeleteRange, WithinOneParagraph) {
  Value story = storyOf({paragraphOf({"ab|b", "cd", "ef|b"})});
  // The ends may come in either order. Removing 1 to 5 from "abcdef" leaves "a" and "f", both
  // bold.
  EXPECT_EQ(deleteRange(story, {0, 5}, {0, 1}), (TextPosition{0, 1}));
  EXPECT_EQ(texts(story), Texts{"af"});
  ASSERT_EQ(story["paragraphs"][0]["runs"].size(), 1u) << "equal neighbours merge";
  // The copy shares its node with the story, so the check below fails if an empty range rebuilds
  // the story, even with equal content.
  Value unchanged = story;
  deleteRange(story, {0, 1}, {0, 1});
  EXPECT_TRUE(story.sameNode(unchanged));
}

TEST(DeleteRange, DeletingAllTextKeepsItsFormat) {
  Value story = storyOf({paragraphOf({"ab|b"})});
  deleteRange(story, {0, 0}, {0, 2});
  ASSERT_EQ(story["paragraphs"][0]["runs"].size(), 1u);
  EXPECT_EQ(runOf(story, 0, 0)["text"].asString(), "");
  EXPECT_TRUE(isBold(runOf(story, 0, 0)));
}

TEST(DeleteRange, AcrossParagraphsJoinsIntoTheFirst) {
  Value story = storyOf({paragraphOf({"abcd"}, "ps_a"), paragraphOf({"mid"}, "ps_b"),
                         paragraphOf({"wxyz|b"}, "ps_c"), paragraphOf({"last"})});
  // "ab" and "yz" remain of the outer paragraphs and "mid" disappears. The joined paragraph keeps
  // the first one's style, while "yz" keeps its own bold run.
  EXPECT_EQ(deleteRange(story, {2, 2}, {0, 2}), (TextPosition{0, 2}));
  EXPECT_EQ(texts(story), (Texts{"abyz", "last"}));
  EXPECT_EQ(story["paragraphs"][0]["styleId"].asString(), "ps_a");
  EXPECT_TRUE(isBold(runOf(story, 0, 1)));

  Value whole = storyOf({paragraphOf({"ab|b"}), paragraphOf({"cd"})});
  deleteRange(whole, {0, 0}, {1, 2});
  EXPECT_EQ(texts(whole), Texts{""});
  EXPECT_TRUE(isBold(runOf(whole, 0, 0)));
}

TEST(TextEdits, LeaveUntouchedParagraphsShared) {
  Value story = storyOf({paragraphOf({"one"}), paragraphOf({"two"}), paragraphOf({"three"})});
  Value before = story;
  insertText(story, {1, 3}, "!");
  // Node identity is compared here, not equality: only the edited paragraph and what contains it
  // may be replaced.
  EXPECT_TRUE(story["paragraphs"][0].sameNode(before["paragraphs"][0]));
  EXPECT_TRUE(story["paragraphs"][2].sameNode(before["paragraphs"][2]));
  EXPECT_EQ(story["id"].asString(), "story_t");
}

}  // namespace
}  // namespace brisle::model
