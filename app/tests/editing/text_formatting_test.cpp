/*
 * Checks how character and paragraph formats reach the document and how they are reported back for
 * a selection. With a collapsed caret in text, a character format stays pending until something is
 * typed; with a range it changes the covered runs at once; with selected items it covers their
 * whole stories. The tests set a format, type or move the caret where that matters, and then read
 * the runs, the undo label or getSelectionFormat.
 */
#include "brisle/editor/text_formatting.h"

#include <gtest/gtest.h>

#include "brisle/editor/editor.h"
#include "brisle/editor/text_editing.h"
#include "editing_fixtures.h"

namespace brisle::editor {
namespace {

using testing::Fixture;
using testing::Layout;
using testing::makeEditor;
using testing::publication;

// Holds just the weight, so applying it must leave a run's other properties, such as its font
// family, as they were.
const Value BOLD = Value::object({{"fontWeight", 700}});

// Refers into the editor's current document, so it is to be called after the edits whose result is
// wanted.
const Value& runsOf(const Editor& editor, std::size_t para, const char* story = "story_a") {
  return editor.doc()["stories"][story]["paragraphs"][para]["runs"];
}

TEST(Formatting, TypingAfterBoldWithACollapsedCaretIsBold) {
  auto editor = makeEditor(publication(Fixture{"ab"}), Layout::None);
  beginTextEdit(*editor, "text_a", TextPosition{0, 1});
  // Returns false because the document is unchanged, yet getSelectionFormat already reports the
  // pending weight.
  EXPECT_FALSE(setCharProps(*editor, BOLD));
  EXPECT_FALSE(editor->history().canUndo());
  EXPECT_EQ(getSelectionFormat(*editor)["char"]["fontWeight"].asNumber(), 700);
  typeText(*editor, "X");
  typeText(*editor, "Y");
  const Value& runs = runsOf(*editor, 0);
  // The caret stood between "a" and "b", so the bold text splits the run into "a", "XY" and "b".
  // Both letters share one run, which shows that the format outlasts the first keystroke.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1]["text"].asString(), "XY");
  EXPECT_EQ(runs[1]["props"]["fontWeight"].asNumber(), 700);
  EXPECT_EQ(runs[1]["props"]["fontFamily"].asString(), "Noto Sans");
}

TEST(Formatting, MovingTheCaretDiscardsThePendingBold) {
  auto editor = makeEditor(publication(Fixture{"ab"}), Layout::None);
  beginTextEdit(*editor, "text_a", TextPosition{0, 1});
  setCharProps(*editor, BOLD);
  // The move drops the pending weight, so the "X" takes the format of the existing run and joins
  // it.
  moveCaret(*editor, CaretUnit::Right);
  typeText(*editor, "X");
  EXPECT_EQ(runsOf(*editor, 0).size(), 1u);
}

TEST(Formatting, APendingCharacterStyleIsTyped) {
  auto editor = makeEditor(publication(Fixture{"ab"}), Layout::None);
  beginTextEdit(*editor, "text_a", TextPosition{0, 2});
  applyCharacterStyle(*editor, "cs_emphasis");
  typeText(*editor, "c");
  EXPECT_EQ(runsOf(*editor, 0)[1]["styleId"].asString(), "cs_emphasis");
}

TEST(Formatting, BoldInAnEmptyParagraphFormatsItsRunAtOnce) {
  // The trailing line break creates an empty second paragraph.
  auto editor = makeEditor(publication(Fixture{"ab\n"}), Layout::None);
  beginTextEdit(*editor, "text_a", TextPosition{1, 0});
  EXPECT_TRUE(setCharProps(*editor, BOLD));
  EXPECT_EQ(editor->history().undoLabel().value_or(""), "Format");
  // A pending format would be lost by leaving the paragraph and coming back. The weight survives
  // because it was written to the empty run itself.
  moveCaret(*editor, CaretUnit::Left);
  moveCaret(*editor, CaretUnit::Right);
  typeText(*editor, "c");
  EXPECT_EQ(runsOf(*editor, 1)[0]["props"]["fontWeight"].asNumber(), 700);
}

TEST(Formatting, HalfBoldReportsNoWeightAndBoldingSetsIt) {
  auto editor = makeEditor(publication(Fixture{"ab|*cd"}), Layout::None);
  beginTextEdit(*editor, "text_a");
  // The range covers "b" from the plain run and "c" from the bold one. Their weights differ, so
  // the weight is left out of the report, while the font family they share is kept.
  setTextSelection(*editor, {0, 1}, TextPosition{0, 3});
  Value format = getSelectionFormat(*editor);
  EXPECT_FALSE(format["char"].has("fontWeight"));
  EXPECT_EQ(format["char"]["fontFamily"].asString(), "Noto Sans");
  EXPECT_EQ(format["paragraphStyleId"].asString(), "ps_normal");
  EXPECT_TRUE(setCharProps(*editor, BOLD));
  EXPECT_EQ(editor->history().undoLabel().value_or(""), "Format text");
  EXPECT_EQ(getSelectionFormat(*editor)["char"]["fontWeight"].asNumber(), 700);
  EXPECT_EQ(model::paragraphText(editor->doc()["stories"]["story_a"]["paragraphs"][0]), "abcd");
}

TEST(Formatting, TheCaretReportsTheRunBeforeIt) {
  auto editor = makeEditor(publication(Fixture{"ab|*cd"}), Layout::None);
  // Offset 3 lies behind "c" in the bold run, hence 700; offset 1 lies behind "a" and gives 400.
  beginTextEdit(*editor, "text_a", TextPosition{0, 3});
  EXPECT_EQ(getSelectionFormat(*editor)["char"]["fontWeight"].asNumber(), 700);
  setTextSelection(*editor, {0, 1});
  EXPECT_EQ(getSelectionFormat(*editor)["char"]["fontWeight"].asNumber(), 400);
}

TEST(Formatting, ParagraphFormatAndStylesApplyToEveryParagraphOfTheRange) {
  auto editor = makeEditor(publication(Fixture{"one\ntwo\nthree"}), Layout::None);
  beginTextEdit(*editor, "text_a");
  // The range ends inside the second paragraph. Paragraph formats cover whole paragraphs, so the
  // first two change and the third doesn't.
  setTextSelection(*editor, {0, 1}, TextPosition{1, 1});
  EXPECT_TRUE(setParagraphProps(*editor, Value::object({{"align", "center"}})));
  EXPECT_EQ(editor->history().undoLabel().value_or(""), "Format paragraph");
  const Value& paragraphs = editor->doc()["stories"]["story_a"]["paragraphs"];
  EXPECT_EQ(paragraphs[1]["props"]["align"].asString(), "center");
  EXPECT_FALSE(paragraphs[2]["props"].has("align"));
  EXPECT_EQ(getSelectionFormat(*editor)["para"]["align"].asString(), "center");

  EXPECT_TRUE(applyParagraphStyle(*editor, "ps_h1"));
  EXPECT_EQ(editor->history().undoLabel().value_or(""), "Apply style");
  const Value& styled = editor->doc()["stories"]["story_a"]["paragraphs"];
  EXPECT_EQ(styled[0]["styleId"].asString(), "ps_h1");
  // Applying a paragraph style removes the alignment set directly before it.
  EXPECT_FALSE(styled[0]["props"].has("align"));
  EXPECT_EQ(getSelectionFormat(*editor)["paragraphStyleId"].asString(), "ps_h1");
  // The range reaches the start of the third paragraph, and that is enough to include it. Its
  // style differs from the others, so no common style is reported.
  setTextSelection(*editor, {0, 0}, TextPosition{2, 0});
  EXPECT_FALSE(getSelectionFormat(*editor).has("paragraphStyleId"));
}

TEST(Formatting, SelectedItemsFormatTheirWholeStoriesOnce) {
  auto editor = makeEditor(testing::publicationWithTable(), Layout::None);
  // The table is listed twice, but its stories must appear once, or a format would be applied to
  // them repeatedly.
  editor->select(Value::object(
      {{"itemIds", Value::array({Value("table_t"), Value("text_a"), Value("table_t")})}}));
  std::vector<FormattingTarget> targets = formattingTargets(*editor);
  std::vector<std::string> stories;
  for (const FormattingTarget& target : targets)
    stories.push_back(target.storyId);
  // Targets follow the order of the selection, with the cells row by row. The story of the merged
  // cell, story_c01, is left out.
  EXPECT_EQ(stories, (std::vector<std::string>{"story_c00", "story_c10", "story_c11", "story_a"}));
  // The target runs to the end of the story, whose text "outside" has 7 characters.
  EXPECT_EQ(targets.back().to, (TextPosition{0, 7}));
  EXPECT_TRUE(setCharProps(*editor, BOLD));
  EXPECT_EQ(runsOf(*editor, 0, "story_c11")[0]["props"]["fontWeight"].asNumber(), 700);
  EXPECT_EQ(runsOf(*editor, 0, "story_a")[0]["props"]["fontWeight"].asNumber(), 700);
  EXPECT_EQ(getSelectionFormat(*editor)["char"]["fontWeight"].asNumber(), 700);
}

}  // namespace
}  // namespace brisle::editor
