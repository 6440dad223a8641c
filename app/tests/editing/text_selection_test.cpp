/*
 * Checks how the caret and the text selection behave while a story is edited through a frame or a
 * table cell. A table of cases drives single caret moves through one parameterized test, while the
 * tests after it cover opening and closing an edit, word and paragraph selection, undo steps and
 * moves that need real lines. An edit must be begun before a selection is set or a caret moved.
 * Editors made with Layout::None have no lines to measure, so line moves fall back to paragraphs
 * there; the others lay the text out and can compare positions on the page.
 */
#include <gtest/gtest.h>

#include "brisle/editor/editor.h"
#include "brisle/editor/text_editing.h"
#include "brisle/model/draft.h"
#include "brisle/model/item_ops.h"
#include "editing_fixtures.h"

namespace brisle::editor {
namespace {

using testing::Fixture;
using testing::FramePlacement;
using testing::Layout;
using testing::makeEditor;
using testing::publication;

// One caret move: the story's text, the selection before it, the move itself and the selection
// expected after it. Each line break in the text starts a new paragraph, so "ab\ncd" has
// paragraphs 0 and 1.
struct MoveCase {
  const char* name;
  std::string text;
  // Positions are {paragraph, offset}, with offsets in UTF-16 units. Anchor and focus are equal
  // for a plain caret, and the focus may come before the anchor.
  TextPosition anchor;
  TextPosition focus;
  CaretUnit unit;
  Extend extend;
  TextPosition expectedAnchor;
  TextPosition expectedFocus;
};

// Offsets count UTF-16 units but a move never splits a visible character: the thumb with its skin
// tone is two surrogate pairs, so Right goes from 1 to 1 + 4 = 5. Right means visually right, so
// it lowers the offset in a right-to-left paragraph. The first strong letter sets that direction:
// digits before Hebrew do not count, Latin letters do. A range without Shift collapses to its edge
// by text order, so anchor 3 and focus 1 give 3 on Right. WordRight stops at a word's end,
// WordLeft at a word's start.
const MoveCase MOVE_CASES[] = {
    {"RightInsideParagraph", "abc", {0, 1}, {0, 1}, CaretUnit::Right, Extend::No, {0, 2}, {0, 2}},
    {"RightAtParagraphEndGoesToNext",
     "ab\ncd",
     {0, 2},
     {0, 2},
     CaretUnit::Right,
     Extend::No,
     {1, 0},
     {1, 0}},
    {"LeftAtParagraphStartGoesToPreviousEnd",
     "ab\ncd",
     {1, 0},
     {1, 0},
     CaretUnit::Left,
     Extend::No,
     {0, 2},
     {0, 2}},
    {"RightAtStoryEndStays", "ab", {0, 2}, {0, 2}, CaretUnit::Right, Extend::No, {0, 2}, {0, 2}},
    {"LeftAtStoryStartStays", "ab", {0, 0}, {0, 0}, CaretUnit::Left, Extend::No, {0, 0}, {0, 0}},
    {"RightOverEmojiCluster",
     "a👍🏽b",
     {0, 1},
     {0, 1},
     CaretUnit::Right,
     Extend::No,
     {0, 5},
     {0, 5}},
    {"LeftOverSurrogatePair", "x𝒜", {0, 3}, {0, 3}, CaretUnit::Left, Extend::No, {0, 1}, {0, 1}},
    {"RightOverCombiningAccent",
     "e\u0301x",
     {0, 0},
     {0, 0},
     CaretUnit::Right,
     Extend::No,
     {0, 2},
     {0, 2}},
    {"RightInHebrewGoesBackward",
     "שלום",
     {0, 2},
     {0, 2},
     CaretUnit::Right,
     Extend::No,
     {0, 1},
     {0, 1}},
    {"LeftInArabicGoesForward",
     "سلام",
     {0, 0},
     {0, 0},
     CaretUnit::Left,
     Extend::No,
     {0, 1},
     {0, 1}},
    {"RightInLatinParagraphWithHebrewIsLogical",
     "abc שלום",
     {0, 5},
     {0, 5},
     CaretUnit::Right,
     Extend::No,
     {0, 6},
     {0, 6}},
    {"HebrewAfterDigitsStillRightToLeft",
     "12 שלום",
     {0, 4},
     {0, 4},
     CaretUnit::Right,
     Extend::No,
     {0, 3},
     {0, 3}},
    {"ShiftRightExtends", "abc", {0, 1}, {0, 1}, CaretUnit::Right, Extend::Yes, {0, 1}, {0, 2}},
    {"ShiftLeftExtendsAcrossParagraphs",
     "ab\ncd",
     {1, 1},
     {1, 0},
     CaretUnit::Left,
     Extend::Yes,
     {1, 1},
     {0, 2}},
    {"RightCollapsesRangeToItsEnd",
     "abcd",
     {0, 3},
     {0, 1},
     CaretUnit::Right,
     Extend::No,
     {0, 3},
     {0, 3}},
    {"LeftCollapsesRangeToItsStart",
     "abcd",
     {0, 1},
     {0, 3},
     CaretUnit::Left,
     Extend::No,
     {0, 1},
     {0, 1}},
    {"WordRight", "hello world", {0, 0}, {0, 0}, CaretUnit::WordRight, Extend::No, {0, 5}, {0, 5}},
    {"WordLeft", "hello world", {0, 11}, {0, 11}, CaretUnit::WordLeft, Extend::No, {0, 6}, {0, 6}},
    {"WordRightAtParagraphEnd",
     "ab\ncd",
     {0, 2},
     {0, 2},
     CaretUnit::WordRight,
     Extend::No,
     {1, 0},
     {1, 0}},
    {"WordLeftInHebrewGoesForward",
     "שלום עולם",
     {0, 0},
     {0, 0},
     CaretUnit::WordLeft,
     Extend::No,
     {0, 4},
     {0, 4}},
    {"ShiftWordRightExtends",
     "hello world",
     {0, 0},
     {0, 0},
     CaretUnit::WordRight,
     Extend::Yes,
     {0, 0},
     {0, 5}},
    {"StoryStart", "ab\ncd", {1, 1}, {1, 1}, CaretUnit::StoryStart, Extend::No, {0, 0}, {0, 0}},
    {"ShiftStoryEnd", "ab\ncd", {0, 1}, {0, 1}, CaretUnit::StoryEnd, Extend::Yes, {0, 1}, {1, 2}},
    {"LineEndWithoutLayoutIsParagraphEnd",
     "ab\ncd",
     {0, 1},
     {0, 1},
     CaretUnit::LineEnd,
     Extend::No,
     {0, 2},
     {0, 2}},
    {"LineStartWithoutLayoutIsParagraphStart",
     "ab\ncd",
     {1, 1},
     {1, 1},
     CaretUnit::LineStart,
     Extend::No,
     {1, 0},
     {1, 0}},
    {"DownWithoutLayoutIsNextParagraphStart",
     "ab\ncd",
     {0, 1},
     {0, 1},
     CaretUnit::Down,
     Extend::No,
     {1, 0},
     {1, 0}},
    {"UpWithoutLayoutIsPreviousParagraphStart",
     "ab\ncd",
     {1, 1},
     {1, 1},
     CaretUnit::Up,
     Extend::No,
     {0, 0},
     {0, 0}},
};

class CaretMove : public ::testing::TestWithParam<MoveCase> {};

// Both ends are compared, because a plain move must bring the anchor along while an extending one
// must leave it in place.
TEST_P(CaretMove, PlacesAnchorAndFocus) {
  const MoveCase& c = GetParam();
  auto editor = makeEditor(publication(Fixture{c.text}), Layout::None);
  beginTextEdit(*editor, "text_a");
  setTextSelection(*editor, c.anchor, c.focus);
  moveCaret(*editor, c.unit, c.extend);
  std::optional<TextSelection> after = textSelection(*editor);
  // Stops the test here if the edit has ended, since the next lines dereference the optional.
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->anchor, c.expectedAnchor);
  EXPECT_EQ(after->focus, c.expectedFocus);
}

INSTANTIATE_TEST_SUITE_P(Cases, CaretMove, ::testing::ValuesIn(MOVE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Beginning an edit also selects the frame as an item, and ending it drops the text selection but
// keeps the frame selected.
TEST(TextSelection, BeginTextEditPlacesTheCaretAndSelectsTheFrame) {
  auto editor = makeEditor(publication(Fixture{"hello"}), Layout::None);
  EXPECT_FALSE(isEditingText(*editor));
  // The requested position lies outside the story and is clamped: paragraph 4 becomes 0, the only
  // one, and offset 40 becomes 5, the length of "hello".
  ASSERT_TRUE(beginTextEdit(*editor, "text_a", TextPosition{4, 40}));
  std::optional<TextSelection> selection = textSelection(*editor);
  ASSERT_TRUE(selection.has_value());
  EXPECT_EQ(selection->storyId, "story_a");
  EXPECT_EQ(selection->focus, (TextPosition{0, 5}));
  EXPECT_EQ(editor->selection()["itemIds"], Value::array({Value("text_a")}));
  EXPECT_EQ(editedStory(*editor)["id"].asString(), "story_a");
  // An unknown item id is refused by the return value and not by an exception.
  EXPECT_FALSE(beginTextEdit(*editor, "missing"));

  endTextEdit(*editor);
  EXPECT_FALSE(isEditingText(*editor));
  EXPECT_EQ(editor->selection()["itemIds"], Value::array({Value("text_a")}));
}

// Without a given position the caret starts at the first text the chosen frame shows, not at the
// start of the story. Forty paragraphs overfill the 60 pt high first frame, so the second one
// begins somewhere further on.
TEST(TextSelection, BeginTextEditStartsAtTheTextTheFrameShows) {
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += (i ? "\n" : "") + std::string("line ") + std::to_string(i);
  Fixture fixture{text, {{"text_a", 36, 36, 200, 60}, {"text_b", 36, 300, 200, 60}}};
  auto editor = makeEditor(publication(fixture));
  ASSERT_TRUE(beginTextEdit(*editor, "text_b"));
  TextPosition start = typeset::getFrameLayout(editor->layout(), "text_b")->start;
  // Guards the comparison below: if all the text began in text_b at paragraph 0, a caret placed at
  // the story start would pass as well.
  EXPECT_GT(start.para, 0u);
  EXPECT_EQ(textSelection(*editor)->focus, start);
}

// A cell swallowed by a merge cannot be edited, nor can an item that is no table. The cell at row
// 1, column 0 has a story of its own, which the text selection then names.
TEST(TextSelection, CellEditingSkipsMergedCells) {
  auto editor = makeEditor(testing::publicationWithTable(), Layout::None);
  EXPECT_FALSE(beginCellEdit(*editor, "table_t", 0, 1));
  EXPECT_FALSE(beginCellEdit(*editor, "text_a", 0, 0));
  ASSERT_TRUE(beginCellEdit(*editor, "table_t", 1, 0));
  EXPECT_EQ(textSelection(*editor)->storyId, "story_c10");
  selectAllText(*editor);
  // The cell holds a single character, so selecting everything ends at offset 1.
  EXPECT_EQ(textSelection(*editor)->focus, (TextPosition{0, 1}));
  endTextEdit(*editor);
  // The item selection names the table, as the cell is not an item itself.
  EXPECT_EQ(editor->selection()["itemIds"], Value::array({Value("table_t")}));
}

// In "hello big world" offset 7 lies inside "big", which spans 6 to 9. A paragraph is selected
// from 0 to its length, 6 for "second", and the whole story from the first paragraph's start to
// the last one's end.
TEST(TextSelection, WordAndParagraphSelection) {
  auto editor = makeEditor(publication(Fixture{"hello big world\nsecond"}), Layout::None);
  beginTextEdit(*editor, "text_a");
  selectWordAt(*editor, {0, 7});
  EXPECT_EQ(textSelection(*editor)->range().start, (TextPosition{0, 6}));
  EXPECT_EQ(textSelection(*editor)->range().end, (TextPosition{0, 9}));
  selectParagraphAt(*editor, {1, 2});
  EXPECT_EQ(textSelection(*editor)->anchor, (TextPosition{1, 0}));
  EXPECT_EQ(textSelection(*editor)->focus, (TextPosition{1, 6}));
  selectAllText(*editor);
  EXPECT_EQ(textSelection(*editor)->anchor, (TextPosition{0, 0}));
  EXPECT_EQ(textSelection(*editor)->focus, (TextPosition{1, 6}));
}

// Consecutive typing would gather in one undo step; setting the selection closes that step, even
// here, where {0, 3} is just the place after the typed "c". The "d" therefore opens a second step.
TEST(TextSelection, SelectionChangesSealTheTypingStep) {
  auto editor = makeEditor(publication(Fixture{"ab"}), Layout::None);
  beginTextEdit(*editor, "text_a", TextPosition{0, 2});
  typeText(*editor, "c");
  setTextSelection(*editor, {0, 3});
  typeText(*editor, "d");
  EXPECT_EQ(editor->history().undoStack().size(), 2u);
}

// The selection has to stay valid when the document changes underneath it. Typing four characters
// after "ab" leaves the caret at offset 6; once the story is only "a", the focus is pulled back to
// 1. Deleting the frame leaves nothing to edit through, so the edit ends.
TEST(TextSelection, UndoOfTheFramesCreationEndsTextEditing) {
  auto editor = makeEditor(publication(Fixture{"ab"}), Layout::None);
  beginTextEdit(*editor, "text_a", TextPosition{0, 2});
  typeText(*editor, "cdef");
  editor->apply("Shorten", [](model::Draft& d) {
    // The replacement story has to name its frame again, because storing it overwrites the whole
    // record, frameIds included.
    d.set({"stories", "story_a"},
          testing::storyFromText("story_a", "a").with("frameIds", Value::array({Value("text_a")})));
  });
  EXPECT_EQ(textSelection(*editor)->focus, (TextPosition{0, 1}));
  editor->apply("Delete", [](model::Draft& d) {
    std::string ids[] = {"text_a"};
    model::deleteItems(d, ids);
  });
  EXPECT_FALSE(isEditingText(*editor));
}

// A format chosen for the next typed text and the remembered column both belong to one caret
// position, so a horizontal move clears them.
TEST(TextSelection, PendingFormatGoesWithAnySelectionChange) {
  auto editor = makeEditor(publication(Fixture{"ab"}), Layout::None);
  beginTextEdit(*editor, "text_a", TextPosition{0, 1});
  editor->setPendingFormat(Value::object({{"fontWeight", 700}}));
  editor->setPreferredX(12);
  moveCaret(*editor, CaretUnit::Right);
  EXPECT_TRUE(editor->pendingFormat().isNull());
  EXPECT_FALSE(editor->preferredX().has_value());
}

// Three paragraphs of different length, one line each.
Fixture threeLines() {
  // The middle paragraph is the short one on purpose: a caret far along the first line has to stop
  // at its end on the way down.
  return Fixture{"A line of some length\nshort\nAnother line of text",
                 {{"text_a", 36, 36, 400, 200}}};
}

// The x of the first vertical move is kept for the following ones. From offset 15 the caret drops
// to the end of "short", offset 5, yet the next Down aims at the original x again and not at that
// of the short line.
TEST(CaretLines, VerticalMovesKeepTheFirstX) {
  auto editor = makeEditor(publication(threeLines()));
  beginTextEdit(*editor, "text_a", TextPosition{0, 15});
  const double startX = typeset::caretInfo(editor->layout(), editor->doc(), "story_a", {0, 15})->x;
  moveCaret(*editor, CaretUnit::Down);
  EXPECT_EQ(textSelection(*editor)->focus, (TextPosition{1, 5}));
  ASSERT_TRUE(editor->preferredX().has_value());
  EXPECT_DOUBLE_EQ(*editor->preferredX(), startX);
  moveCaret(*editor, CaretUnit::Down);
  TextPosition third = textSelection(*editor)->focus;
  EXPECT_EQ(third.para, 2u);
  const double thirdX = typeset::caretInfo(editor->layout(), editor->doc(), "story_a", third)->x;
  // The caret can only stand between characters, so the third line offers a nearby x and seldom
  // the exact one.
  EXPECT_NEAR(thirdX, startX, 8);
  // A horizontal move picks a new column, so the remembered x is dropped.
  moveCaret(*editor, CaretUnit::Left);
  EXPECT_FALSE(editor->preferredX().has_value());
}

// In a frame 100 pt wide the single paragraph wraps, and the line keys have to use the wrapped
// line instead of the paragraph.
TEST(CaretLines, HomeAndEndUseTheLine) {
  auto editor = makeEditor(
      publication(Fixture{"one two three four five six seven eight nine ten eleven twelve",
                          {{"text_a", 36, 36, 100, 200}}}));
  beginTextEdit(*editor, "text_a", TextPosition{0, 1});
  moveCaret(*editor, CaretUnit::LineEnd);
  TextPosition end = textSelection(*editor)->focus;
  EXPECT_GT(end.offset, 1u);
  // The paragraph is 62 characters long, so an end below 60 shows that the caret stopped at a line
  // break.
  EXPECT_LT(end.offset, 60u);
  // Two steps carry the caret past the break into the second line, even if a space stands at the
  // break. LineStart must then return to that line's start and not to offset 0.
  moveCaret(*editor, CaretUnit::Right);
  moveCaret(*editor, CaretUnit::Right);
  moveCaret(*editor, CaretUnit::LineStart);
  EXPECT_GE(textSelection(*editor)->focus.offset, end.offset);
}

// Moving past the last text of text_a changes the frame of the selection, the selected item and
// the active page together, since text_b stands on the second page. Going back to the story start
// reverses all of it.
TEST(CaretLines, TheCaretFollowsIntoTheNextFrameOfTheChain) {
  std::string text;
  for (int i = 0; i < 30; ++i)
    text += (i ? "\n" : "") + std::string("line ") + std::to_string(i);
  Fixture fixture{text, {{"text_a", 36, 36, 200, 60}, {"text_b", 36, 36, 200, 400, 1}}, 2};
  auto editor = makeEditor(publication(fixture));
  beginTextEdit(*editor, "text_a", TextPosition{0, 0});
  const TextPosition frameEnd = typeset::getFrameLayout(editor->layout(), "text_a")->end;
  setTextSelection(*editor, frameEnd);
  moveCaret(*editor, CaretUnit::Right);
  EXPECT_EQ(textSelection(*editor)->frameId, "text_b");
  EXPECT_EQ(editor->selection()["itemIds"], Value::array({Value("text_b")}));
  EXPECT_EQ(editor->view()["activePage"].asNumber(), 1);
  // Typing changes the document and so the layout; the caret must still belong to text_b
  // afterwards.
  typeText(*editor, "X");
  EXPECT_EQ(textSelection(*editor)->frameId, "text_b");
  moveCaret(*editor, CaretUnit::StoryStart);
  EXPECT_EQ(textSelection(*editor)->frameId, "text_a");
  EXPECT_EQ(editor->view()["activePage"].asNumber(), 0);
}

}  // namespace
}  // namespace brisle::editor
