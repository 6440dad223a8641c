/*
 * Checks how typing, paragraph breaks and deletion change a story, where they leave the caret, and
 * how they are grouped into undo steps. A table of cases runs through one parameterised test that
 * selects a range, applies one edit, compares text and caret, and then undoes it. The tests after
 * it apply several edits in a row to see which of them share a history entry. An edit needs a text
 * selection, so beginTextEdit or beginCellEdit comes before it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "brisle/editor/editor.h"
#include "brisle/editor/text_editing.h"
#include "editing_fixtures.h"

namespace brisle::editor {
namespace {

using testing::Fixture;
using testing::Layout;
using testing::makeEditor;
using testing::publication;
using testing::textOf;

// A position is a paragraph index and an offset in UTF-16 units, so the end of "x𝒜" is offset 3:
// one unit for the letter and two for the surrogate pair. The anchor may come after the focus, as
// in a backward selection. The caret is the collapsed position expected after the edit.
struct EditCase {
  const char* name;
  std::string text;
  TextPosition anchor;
  TextPosition focus;
  std::function<bool(Editor&)> edit;
  std::string expected;
  TextPosition caret;
};

// The text is captured by copy, because the returned function is stored in the table and runs long
// after this call has ended.
auto type(std::string text) {
  return [text](Editor& e) { return typeText(e, text); };
}
auto backspace(DeleteUnit unit = DeleteUnit::Char) {
  return [unit](Editor& e) { return deleteBackward(e, unit); };
}
auto forwardDelete(DeleteUnit unit = DeleteUnit::Char) {
  return [unit](Editor& e) { return deleteForward(e, unit); };
}
bool enter(Editor& e) {
  return insertParagraphBreak(e);
}

const EditCase EDIT_CASES[] = {
    {"TypeAtStoryStart", "hello", {0, 0}, {0, 0}, type("X"), "Xhello", {0, 1}},
    {"TypeAtStoryEnd", "hello", {0, 5}, {0, 5}, type("!"), "hello!", {0, 6}},
    {"TypeOverRangeAcrossRuns", "ab|*cd|ef", {0, 1}, {0, 5}, type("Z"), "aZf", {0, 2}},
    {"TypeOverRangeAcrossParagraphs",
     "one\ntwo\nthree",
     {2, 1},
     {0, 2},
     type("-"),
     "on-hree",
     {0, 3}},
    {"TypedLineEndsSplitParagraphs",
     "ab",
     {0, 1},
     {0, 1},
     type("x\r\ny\rz\n"),
     "ax\ny\nz\nb",
     {3, 0}},
    {"TypeArabic", "سلام", {0, 4}, {0, 4}, type(" عليكم"), "سلام عليكم", {0, 10}},
    {"TypeAfterSurrogatePair", "x𝒜", {0, 3}, {0, 3}, type("y"), "x𝒜y", {0, 4}},
    {"EnterSplitsParagraph", "hello", {0, 2}, {0, 2}, enter, "he\nllo", {1, 0}},
    {"EnterAtStoryEnd", "hi", {0, 2}, {0, 2}, enter, "hi\n", {1, 0}},
    {"EnterReplacesRange", "hello", {0, 1}, {0, 4}, enter, "h\no", {1, 0}},
    {"LineBreakStaysInParagraph",
     "ab",
     {0, 1},
     {0, 1},
     [](Editor& e) { return insertSpecial(e, model::LINE_BREAK); },
     "a\u2028b",
     {0, 2}},
    {"FieldIsOneCharacter",
     "ab",
     {0, 1},
     {0, 1},
     [](Editor& e) { return insertField(e, model::FieldKind::PageNumber); },
     "a\uFFFCb",
     {0, 2}},
    {"BackspaceInsideRun", "abc", {0, 2}, {0, 2}, backspace(), "ac", {0, 1}},
    {"BackspaceJoinsParagraphs", "one\ntwo", {1, 0}, {1, 0}, backspace(), "onetwo", {0, 3}},
    {"BackspaceAtStoryStartDoesNothing", "one", {0, 0}, {0, 0}, backspace(), "one", {0, 0}},
    {"BackspaceDeletesRange", "one\ntwo", {0, 1}, {1, 2}, backspace(), "oo", {0, 1}},
    {"BackspaceAcrossRunBoundary", "ab|*cd", {0, 3}, {0, 3}, backspace(), "abd", {0, 2}},
    {"BackspaceRemovesWholeEmoji", "a👍🏽b", {0, 5}, {0, 5}, backspace(), "ab", {0, 1}},
    {"BackspaceRemovesWholeFlag", "🇩🇪!", {0, 4}, {0, 4}, backspace(), "!", {0, 0}},
    {"BackspaceRemovesSurrogatePair", "x𝒜", {0, 3}, {0, 3}, backspace(), "x", {0, 1}},
    {"BackspaceRemovesOnlyTheAccent", "e\u0301", {0, 2}, {0, 2}, backspace(), "e", {0, 1}},
    {"BackspaceInHebrew", "שלום", {0, 4}, {0, 4}, backspace(), "שלו", {0, 3}},
    {"WordBackspaceAtEnd",
     "hello world",
     {0, 11},
     {0, 11},
     backspace(DeleteUnit::Word),
     "hello ",
     {0, 6}},
    {"WordBackspaceAfterSpace",
     "hello world",
     {0, 6},
     {0, 6},
     backspace(DeleteUnit::Word),
     "world",
     {0, 0}},
    {"WordBackspaceInArabic",
     "سلام عليكم",
     {0, 10},
     {0, 10},
     backspace(DeleteUnit::Word),
     "سلام ",
     {0, 5}},
    {"DeleteInsideRun", "abc", {0, 1}, {0, 1}, forwardDelete(), "ac", {0, 1}},
    {"DeleteJoinsNextParagraph", "one\ntwo", {0, 3}, {0, 3}, forwardDelete(), "onetwo", {0, 3}},
    {"DeleteAtStoryEndDoesNothing", "one", {0, 3}, {0, 3}, forwardDelete(), "one", {0, 3}},
    {"DeleteRemovesWholeCluster", "e\u0301x", {0, 0}, {0, 0}, forwardDelete(), "x", {0, 0}},
    {"DeleteRemovesSurrogatePair", "𝒜x", {0, 0}, {0, 0}, forwardDelete(), "x", {0, 0}},
    {"WordDeleteForward",
     "hello world",
     {0, 0},
     {0, 0},
     forwardDelete(DeleteUnit::Word),
     " world",
     {0, 0}},
};

class TextChange : public ::testing::TestWithParam<EditCase> {};

TEST_P(TextChange, EditsTheStoryAndPlacesTheCaret) {
  const EditCase& c = GetParam();
  auto editor = makeEditor(publication(Fixture{c.text}), Layout::None);
  ASSERT_TRUE(beginTextEdit(*editor, "text_a", c.anchor));
  // Replaces the caret set by beginTextEdit with the case's range; with equal ends it stays a
  // caret.
  setTextSelection(*editor, c.anchor, c.focus);
  // The case text may hold the run markers "|" and "*", so it is turned into a story and read
  // back: "ab|*cd" becomes "abcd", which is what the editor's text can be compared with.
  const std::string before = model::storyText(testing::storyFromText("story_a", c.text));
  const bool changed = c.edit(*editor);
  EXPECT_EQ(textOf(*editor), c.expected);
  // The return value has to tell whether the text changed, and the history must agree. Backspace
  // at the story start and delete at its end return false and record nothing.
  EXPECT_EQ(changed, c.expected != before);
  EXPECT_EQ(editor->history().canUndo(), changed);
  std::optional<TextSelection> after = textSelection(*editor);
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->focus, c.caret);
  EXPECT_EQ(after->anchor, c.caret);
  if (changed) {
    editor->undo();
    EXPECT_EQ(textOf(*editor), before);
    // Undo brings back the selection from before the edit, not just the text.
    EXPECT_EQ(textSelection(*editor)->focus, c.focus);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextChange, ::testing::ValuesIn(EDIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Typing, KeystrokesCoalesceIntoOneStepThatUndoRestoresTheCaretOf) {
  auto editor = makeEditor(publication(Fixture{"ab"}), Layout::None);
  beginTextEdit(*editor, "text_a", TextPosition{0, 1});
  typeText(*editor, "x");
  typeText(*editor, "y");
  // The paragraph break joins the running typing step: "ab" becomes "axyb", then "axy\nb", then
  // "axy\nzb", and a single undo returns to "ab".
  insertParagraphBreak(*editor);
  typeText(*editor, "z");
  EXPECT_EQ(textOf(*editor), "axy\nzb");
  EXPECT_EQ(editor->history().undoLabel().value_or(""), "Typing");
  editor->undo();
  EXPECT_EQ(textOf(*editor), "ab");
  EXPECT_EQ(textSelection(*editor)->focus, (TextPosition{0, 1}));
  EXPECT_FALSE(editor->history().canUndo());
}

TEST(Typing, EnterFirstLabelsTheStepNewParagraph) {
  auto editor = makeEditor(publication(Fixture{"ab"}), Layout::None);
  beginTextEdit(*editor, "text_a", TextPosition{0, 2});
  insertParagraphBreak(*editor);
  typeText(*editor, "c");
  // The label comes from the edit that opened the step, so later typing doesn't rename it.
  EXPECT_EQ(editor->history().undoLabel().value_or(""), "New paragraph");
}

TEST(Typing, ACaretMoveSealsTheStepAndDeletingIsAStepOfItsOwn) {
  auto editor = makeEditor(publication(Fixture{"ab"}), Layout::None);
  beginTextEdit(*editor, "text_a", TextPosition{0, 2});
  typeText(*editor, "c");
  // Moving the caret closes the first step. The "d" then goes between "b" and "c" as a second
  // step, and the two deletions form a third: "abc", "abdc", "ac". The undos below walk back
  // through these in reverse.
  moveCaret(*editor, CaretUnit::Left);
  typeText(*editor, "d");
  deleteBackward(*editor);
  deleteBackward(*editor);
  EXPECT_EQ(textOf(*editor), "ac");
  EXPECT_EQ(editor->history().undoLabel().value_or(""), "Delete");
  editor->undo();
  EXPECT_EQ(textOf(*editor), "abdc");
  editor->undo();
  EXPECT_EQ(textOf(*editor), "abc");
  editor->undo();
  EXPECT_EQ(textOf(*editor), "ab");
}

TEST(Typing, NothingHappensWithoutATextSelectionOrText) {
  auto editor = makeEditor(publication(Fixture{"ab"}), Layout::None);
  // No text edit has begun yet, so there is no caret to type at.
  EXPECT_FALSE(typeText(*editor, "x"));
  EXPECT_FALSE(deleteBackward(*editor));
  beginTextEdit(*editor, "text_a");
  EXPECT_FALSE(typeText(*editor, ""));
  EXPECT_FALSE(editor->history().canUndo());
}

TEST(Typing, TheNextStyleOfTheParagraphStyleStartsTheNewParagraph) {
  Value doc = publication(Fixture{"Title"});
  // Gives the title a heading style whose next style is ps_normal. Pressing Enter at its end must
  // use that next style and not copy the heading's.
  doc = model::setIn(doc, {"stories", "story_a", "paragraphs", std::size_t{0}, "styleId"}, "ps_h1");
  auto editor = makeEditor(doc, Layout::None);
  beginTextEdit(*editor, "text_a", TextPosition{0, 5});
  insertParagraphBreak(*editor);
  EXPECT_EQ(editor->doc()["stories"]["story_a"]["paragraphs"][1]["styleId"].asString(),
            "ps_normal");
}

TEST(Typing, InATableCellTheCellStoryChanges) {
  auto editor = makeEditor(testing::publicationWithTable(), Layout::None);
  ASSERT_TRUE(beginCellEdit(*editor, "table_t", 1, 1));
  typeText(*editor, "x");
  EXPECT_EQ(textOf(*editor, "story_c11"), "xd");
  // Inside a cell the selection's frame is the table itself, and so is the selected item.
  EXPECT_EQ(textSelection(*editor)->frameId, "table_t");
  EXPECT_EQ(editor->selection()["itemIds"], Value::array({Value("table_t")}));
  deleteBackward(*editor);
  // The first backspace removes the "x". This one finds the caret at the start of the cell's story
  // and changes nothing, so "d" stays and no other cell is touched.
  deleteBackward(*editor);
  EXPECT_EQ(textOf(*editor, "story_c11"), "d");
}

TEST(Typing, OneKeystrokeInALongStoryRecordsOnlyItsParagraph) {
  std::string text;
  for (int i = 0; i < 300; ++i)
    text += (i ? "\n" : "") + std::string("paragraph");
  auto editor = makeEditor(publication(Fixture{text}), Layout::None);
  beginTextEdit(*editor, "text_a", TextPosition{150, 3});
  typeText(*editor, "x");
  // The entry must hold a single patch below paragraph 150, so the cost of a keystroke in the
  // history doesn't grow with the length of the story.
  const model::HistoryEntry& entry = editor->history().undoStack().back();
  ASSERT_EQ(entry.patches.size(), 1u);
  // A result of 0 from rfind with start position 0 means that the path begins with this prefix;
  // the patch may reach deeper into the paragraph.
  EXPECT_EQ(model::pathToString(entry.patches[0].path).rfind("/stories/story_a/paragraphs/150", 0),
            0u);
}

}  // namespace
}  // namespace brisle::editor
