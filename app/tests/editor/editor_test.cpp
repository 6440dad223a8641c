/*
 * Tests the Editor as the owner of document, history, selection, view and layout. Changes go
 * through apply or one of the setters, which notify subscribers and raise the version; the layout
 * is computed on request and kept until it is out of date. Opening or replacing a document starts
 * over with a clean history, and saving only clears the dirty mark.
 */
#include "brisle/editor/editor.h"

#include <gtest/gtest.h>

#include "brisle/model/container.h"
#include "brisle/model/draft.h"

namespace brisle::editor {
namespace {

model::DocumentOptions pages(int count, bool facing = false) {
  model::DocumentOptions options;
  options.pageCount = count;
  options.facingPages = facing;
  return options;
}

// With default Services there is nothing to lay text out, and layout() still returns a usable,
// empty result.
TEST(Editor, StartsWithANewPublicationAndTheDefaultState) {
  Editor editor(Services{});
  EXPECT_EQ(editor.doc()["format"].asString(), "brisle-dtp");
  EXPECT_EQ(editor.tool(), "select");
  EXPECT_EQ(editor.selection(), emptySelection());
  EXPECT_EQ(editor.view()["zoom"].asNumber(), 1);
  EXPECT_EQ(editor.view()["spread"].asString(), "single");
  EXPECT_EQ(editor.view()["grid"]["x"].asNumber(), 18);
  EXPECT_FALSE(editor.filePath().has_value());
  EXPECT_TRUE(editor.layout().frames.empty());
  EXPECT_TRUE(editor.layout().stories.empty());
  EXPECT_TRUE(editor.layout().tables.empty());
}

// With three pages the valid indexes are 0 to 2, so -5 becomes 0 and 7 becomes 2. The active
// container follows the clamped page.
TEST(Editor, SetActivePageClampsToThePages) {
  Editor editor(Services{}, model::createDocument(pages(3)));
  editor.setActivePage(-5);
  EXPECT_EQ(editor.view()["activePage"].asNumber(), 0);
  editor.setActivePage(7);
  EXPECT_EQ(editor.view()["activePage"].asNumber(), 2);
  EXPECT_EQ(editor.activeContainerId(), editor.doc()["pages"][2]["id"].asString());
}

// setView merges its argument into the view: only the zoom is passed, and showGuides keeps its
// value.
TEST(Editor, EveryNotificationIncrementsTheVersion) {
  Editor editor(Services{});
  int calls = 0;
  auto unsubscribe = editor.subscribe([&] { ++calls; });
  std::uint64_t before = editor.version();
  editor.setView(Value::object({{"zoom", 2}}));
  editor.setTool("hand");
  EXPECT_EQ(editor.version(), before + 2);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(editor.view()["zoom"].asNumber(), 2);
  EXPECT_TRUE(editor.view()["showGuides"].isTrue());
  // The callback refers to the local counter, which is destroyed before the editor, so it is
  // removed first.
  unsubscribe();
}

// An edit, a page change and a pending link are made first so that there is something to reset.
// The spread is taken from the new document, whose facing pages give "two-page".
TEST(Editor, ReplaceDocumentResetsHistorySelectionAndView) {
  Editor editor(Services{}, model::createDocument(pages(2)));
  editor.apply("Rename", [](model::Draft& d) { d.set({"meta", "title"}, "Flyer"); });
  editor.setActivePage(1);
  editor.setPendingLink(Value::object({{"fromFrameId", "text_1"}}));
  ASSERT_TRUE(editor.history().canUndo());

  editor.replaceDocument(model::createDocument(pages(4, true)), model::AssetStore(),
                         std::string("/tmp/a.bdtp"));
  EXPECT_FALSE(editor.history().canUndo());
  EXPECT_FALSE(editor.dirty());
  EXPECT_EQ(editor.view()["activePage"].asNumber(), 0);
  EXPECT_EQ(editor.view()["spread"].asString(), "two-page");
  EXPECT_TRUE(editor.pendingLink().isNull());
  EXPECT_EQ(editor.filePath().value_or(""), "/tmp/a.bdtp");
}

// The counter in the layout function shows when work is done: the second call reuses the result,
// an edit forces a new one even if it only touches the title, and invalidateLayout does so without
// an edit.
TEST(Editor, TheLayoutIsComputedOncePerVersion) {
  int layouts = 0;
  Editor editor(Services{[&](const Value&) {
    ++layouts;
    return emptyLayout();
  }});
  editor.layout();
  editor.layout();
  EXPECT_EQ(layouts, 1);
  editor.apply("Rename", [](model::Draft& d) { d.set({"meta", "title"}, "Poster"); });
  editor.layout();
  EXPECT_EQ(layouts, 2);
  editor.invalidateLayout();
  editor.layout();
  EXPECT_EQ(layouts, 3);
}

// The rename makes the editor dirty and undoable beforehand, so the checks at the end show that
// open clears both.
TEST(Editor, OpenReadsAContainerAndLeavesItClean) {
  model::DocumentOptions options = pages(2);
  options.title = "Newsletter";
  model::Bytes bytes = model::writeContainer(model::createDocument(options), model::AssetStore());
  Editor editor(Services{});
  editor.apply("Rename", [](model::Draft& d) { d.set({"meta", "title"}, "Draft"); });
  std::vector<std::string> warnings = editor.open(bytes, std::string("/home/u/news.bdtp"));
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(editor.doc()["meta"]["title"].asString(), "Newsletter");
  EXPECT_EQ(editor.doc()["pages"].size(), 2u);
  EXPECT_FALSE(editor.dirty());
  EXPECT_FALSE(editor.history().canUndo());
}

// The returned bytes are read back without the editor, so the title must really be in the
// container.
TEST(Editor, SaveWritesWhatOpenReadsBackAndMarksSaved) {
  Editor editor(Services{});
  editor.apply("Rename", [](model::Draft& d) { d.set({"meta", "title"}, "Card"); });
  ASSERT_TRUE(editor.dirty());
  model::Bytes bytes = editor.save();
  EXPECT_FALSE(editor.dirty());
  EXPECT_EQ(model::readContainer(bytes).doc["meta"]["title"].asString(), "Card");
}

// The text selection is set directly on the session, as only its presence matters: the text tool
// keeps it, a drawing tool removes it.
TEST(Editor, ToolsOtherThanSelectAndTextEndTextEditing) {
  Editor editor(Services{});
  std::string storyId =
      editor.doc()["stories"].members().empty() ? "" : editor.doc()["stories"].members()[0].key;
  editor.session().setSelection(Value::object(
      {{"itemIds", Value::array()},
       {"text", Value::object({{"storyId", storyId}, {"anchor", Value::object()}})}}));
  editor.setTool("text");
  EXPECT_FALSE(editor.selection()["text"].isNull());
  editor.setTool("rectangle");
  EXPECT_TRUE(editor.selection()["text"].isNull());
}

}  // namespace
}  // namespace brisle::editor
