/*
 * Exercises chains of text frames that show one story: picking a link source, continuing on the
 * next page, stepping between neighbours and autoflow. Each test builds a small publication, wraps
 * it in an editor, calls one of the chain functions and then reads the result back from the
 * document, selection, view or history. The tests of links and steps run without a layout engine,
 * since they look at document structure alone. The autoflow tests use the real fonts, because
 * whether a story fits depends on its measured lines.
 */
#include "brisle/editor/chain_editing.h"

#include <gtest/gtest.h>

#include "brisle/editor/application_state.h"
#include "brisle/editor/editor.h"
#include "brisle/editor/text_editing.h"
#include "brisle/model/items.h"
#include "editing_fixtures.h"

namespace brisle::editor {
namespace {

using testing::Fixture;
using testing::Layout;
using testing::makeEditor;
using testing::publication;

// The line break goes before each paragraph but the first, so there is no trailing one and
// longText(30) gives exactly 30 paragraphs. A trailing break would add an empty paragraph to the
// story.
std::string longText(int paragraphs) {
  std::string text;
  for (int i = 0; i < paragraphs; ++i)
    text += (i ? "\n" : "") + std::string("paragraph number ") + std::to_string(i);
  return text;
}

TEST(Chains, PendingLinkAcceptsOnlyTextFramesAndNotifiesOnChange) {
  auto editor = makeEditor(testing::publicationWithTable(), Layout::None);
  int notified = 0;
  auto unsubscribe = editor->subscribe([&] { ++notified; });
  setPendingLink(*editor, Value::object({{"fromFrameId", "text_a"}}));
  // Setting an equal link again is no change, so the count stays at 1.
  setPendingLink(*editor, Value::object({{"fromFrameId", "text_a"}}));
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(editor->pendingLink()["fromFrameId"].asString(), "text_a");
  // A table can't be the source of a link. The call drops the link that was pending instead of
  // keeping it, and that counts as the second change.
  setPendingLink(*editor, Value::object({{"fromFrameId", "table_t"}}));
  EXPECT_TRUE(editor->pendingLink().isNull());
  EXPECT_EQ(notified, 2);
  // The callback refers to notified, which is destroyed before editor because locals go in reverse
  // order, so it is removed while both still exist.
  unsubscribe();
}

TEST(Chains, StartLinkingEndsTextEditingAndShowsTheNotice) {
  auto editor = makeEditor(publication(Fixture{"ab"}), Layout::None);
  ApplicationState app;
  // With neither a selection nor a text edit there is no frame to link from, so the call reports
  // false.
  EXPECT_FALSE(startLinking(app, *editor));
  beginTextEdit(*editor, "text_a");
  ASSERT_TRUE(startLinking(app, *editor));
  EXPECT_FALSE(isEditingText(*editor));
  EXPECT_EQ(editor->pendingLink()["fromFrameId"].asString(), "text_a");
  std::vector<Notification> shown = app.takeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, LINK_PICK_NOTICE);
  EXPECT_EQ(shown[0].durationMs, 5000);
}

// Pages are counted from 0 in fromPage, while expectedPages is the total after the command. It
// equals pages when a next page already exists and is one more when the frame sits on the last
// page.
struct ContinueCase {
  const char* name;
  int pages;
  bool facing;
  std::size_t fromPage;
  bool mirrored;
  std::size_t expectedPages;
};

const ContinueCase CONTINUE_CASES[] = {
    {"SamePlaceOnTheNextPage", 2, false, 0, false, 2},
    {"AppendsAPageAfterTheLast", 1, false, 0, false, 2},
    // Page 0 is a right page, page 1 a left one.
    {"MirroredFromARightPage", 3, true, 0, true, 3},
    {"MirroredFromALeftPage", 3, true, 1, true, 3},
    {"MirroredOntoAnAppendedPage", 2, true, 1, true, 3},
};

class ContinueOnNextPage : public ::testing::TestWithParam<ContinueCase> {};

TEST_P(ContinueOnNextPage, LinksANewFrameOnTheNextPage) {
  const ContinueCase& c = GetParam();
  Fixture fixture{"story text", {{"text_a", 36, 50, 200, 100, c.fromPage}}, c.pages, c.facing};
  auto editor = makeEditor(publication(fixture), Layout::None);
  editor->select(Value::object({{"itemIds", Value::array({Value("text_a")})}}));
  ASSERT_TRUE(continueOnNextPage(*editor));
  const Value& doc = editor->doc();
  EXPECT_EQ(doc["pages"].size(), c.expectedPages);
  const Value& chain = doc["stories"]["story_a"]["frameIds"];
  // Stops the test here if no frame was added, since the next line reads the second element.
  ASSERT_EQ(chain.size(), 2u);
  const std::string newId = chain[1].asString();
  EXPECT_EQ(model::pageIndexOfItem(doc, newId), static_cast<std::ptrdiff_t>(c.fromPage + 1));
  const Value frame = model::getItem(doc, newId);
  const double pageWidth = doc["setup"]["width"].asNumber();
  // A mirrored frame keeps its distance to the opposite page edge. On a page 600 wide, a frame at
  // 36 with width 200 would move to 600 - 36 - 200 = 364. The vertical position stays the same in
  // both cases.
  EXPECT_EQ(frame["x"].asNumber(), c.mirrored ? pageWidth - 36 - 200 : 36);
  EXPECT_EQ(frame["y"].asNumber(), 50);
  EXPECT_EQ(frame["storyId"].asString(), "story_a");
  EXPECT_EQ(editor->selection()["itemIds"], Value::array({Value(newId)}));
  EXPECT_EQ(editor->view()["activePage"].asNumber(), static_cast<double>(c.fromPage + 1));
  EXPECT_EQ(editor->history().undoLabel().value_or(""), "Continue on next page");
}

// The name becomes part of the test's name, so it must be unique in the table and hold no spaces
// or punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, ContinueOnNextPage, ::testing::ValuesIn(CONTINUE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Chains, StepInChainSelectsTheNeighbourAndShowsItsPage) {
  // The chain runs from text_a on page 0 to text_b on page 1, so a step also has to change the
  // active page. Stepping past either end returns false.
  Fixture fixture{"ab", {{"text_a"}, {"text_b", 36, 36, 200, 100, 1}}, 2};
  auto editor = makeEditor(publication(fixture), Layout::None);
  beginTextEdit(*editor, "text_a");
  EXPECT_FALSE(stepInChain(*editor, -1));
  ASSERT_TRUE(stepInChain(*editor, 1));
  EXPECT_EQ(editor->selection()["itemIds"], Value::array({Value("text_b")}));
  EXPECT_FALSE(isEditingText(*editor));
  EXPECT_EQ(editor->view()["activePage"].asNumber(), 1);
  EXPECT_FALSE(stepInChain(*editor, 1));
  ASSERT_TRUE(stepInChain(*editor, -1));
  EXPECT_EQ(editor->view()["activePage"].asNumber(), 0);
}

TEST(Autoflow, AStoryThatFitsRecordsNothing) {
  auto editor = makeEditor(publication(Fixture{"short"}));
  model::AutoflowResult result = autoflow(*editor, "text_a");
  EXPECT_EQ(result, model::AutoflowResult{});
  EXPECT_FALSE(editor->history().canUndo());
  // An unknown frame id gives the same empty result as a story that fits.
  EXPECT_EQ(autoflow(*editor, "missing"), model::AutoflowResult{});
}

TEST(Autoflow, AddsPagesUntilTheTextFitsInOneStep) {
  auto editor = makeEditor(publication(Fixture{longText(30), {{"text_a", 36, 36, 200, 100}}}));
  ApplicationState app;
  beginTextEdit(*editor, "text_a");
  model::AutoflowResult result = autoflowCurrentFrame(app, *editor);
  EXPECT_GT(result.pagesAdded, 0u);
  // Each added page brings one frame, so the two counts match. However many pages are added, the
  // history gains a single entry, and one undo takes them all back.
  EXPECT_EQ(result.framesAdded, result.pagesAdded);
  EXPECT_FALSE(result.overflow);
  EXPECT_EQ(editor->doc()["pages"].size(), 1 + result.pagesAdded);
  EXPECT_EQ(editor->history().undoStack().size(), 1u);
  EXPECT_EQ(editor->history().undoLabel().value_or(""), "Autoflow");
  EXPECT_FALSE(editor->layout().stories.at("story_a").overflow);
  std::vector<Notification> shown = app.takeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, NoticeKind::Success);
}

TEST(Autoflow, ThePageBudgetLeavesTheStoryOverflowing) {
  auto editor = makeEditor(publication(Fixture{longText(60), {{"text_a", 36, 36, 200, 100}}}));
  model::AutoflowOptions options;
  // The budget counts added pages, not the total: the publication starts with one page and still
  // gains another. The 60 paragraphs don't fit in two frames, so the rest is reported as overflow.
  options.maxPages = 1;
  model::AutoflowResult result = autoflow(*editor, "text_a", options);
  EXPECT_EQ(result.pagesAdded, 1u);
  EXPECT_TRUE(result.overflow);
}

}  // namespace
}  // namespace brisle::editor
