/*
 * Checks the registered command catalogue through a real editor. Each test builds its own
 * CatalogueFixture, looks commands up by id to read their records or their enabled and checked
 * state, and runs some of them with execute. Effects are read back from the document, the
 * selection, the view and the undo history, or from the fixture's performed list when the work
 * goes to the shell. Tests share nothing, but within a test the steps build on each other: the
 * selection and document left by one command are the input of the next.
 */
#include <gtest/gtest.h>

#include <set>

#include "brisle/editor/commands.h"
#include "brisle/model/items.h"
#include "command_fixtures.h"

namespace brisle::editor {
namespace {

using model::Value;
using testing::CatalogueFixture;

// Keeps the order in which entries() yields the commands. The position checks below depend on it,
// so the ids must not be sorted here.
std::vector<std::string> commandIds(const Editor& editor) {
  std::vector<std::string> ids;
  for (const auto& command : editor.extensions().commands().entries())
    ids.push_back(command->id);
  return ids;
}

// A missing id gives -1. No index is below that, so a less-than check with a missing id on its
// right always fails.
std::ptrdiff_t position(const std::vector<std::string>& ids, const std::string& id) {
  auto found = std::find(ids.begin(), ids.end(), id);
  return found == ids.end() ? -1 : found - ids.begin();
}

// The prefix of an id does not decide its category: edit.goto sits under page, page.next under
// view and app.preferences under tools. That is why each row spells the category out.
TEST(Catalogue, RecordsCarryTheirLabelsShortcutsAndCategories) {
  CatalogueFixture fixture;
  struct Case {
    const char* id;
    const char* label;
    std::vector<std::string> shortcut;
    const char* category;
  };
  // An empty shortcut list means the command has no key. Several entries are alternatives, and
  // their order counts because whole vectors are compared: Mod+Y before Mod+Shift+Z would fail for
  // Redo.
  const Case cases[] = {
      {"edit.undo", "Undo", {"Mod+Z"}, "edit"},
      {"edit.redo", "Redo", {"Mod+Shift+Z", "Mod+Y"}, "edit"},
      {"edit.delete", "Delete", {"Delete", "Backspace"}, "edit"},
      {"format.superscript", "Superscript", {"Mod+Shift+="}, "format/text"},
      {"format.align.center", "Center", {"Mod+E"}, "format/paragraph"},
      {"insert.nbsp", "Non-breaking Space", {"Mod+Shift+Space"}, "insert"},
      {"arrange.order.front", "Bring to Front", {"Mod+Shift+]"}, "arrange/order"},
      {"arrange.rotateLeft", "Rotate Left 90°", {}, "arrange/rotate"},
      {"arrange.lock", "Lock / Unlock", {"Mod+Shift+L"}, "arrange"},
      {"page.next", "Next Page", {"PageDown"}, "view"},
      {"view.specialChars", "Special Characters", {"Mod+Shift+Y"}, "view"},
      {"tool.table", "Table", {"B"}, "tools"},
      {"tool.zoom", "Zoom", {"Z"}, "tools"},
      {"file.exportPdf", "Export PDF…", {"Mod+Shift+E"}, "file/export"},
      {"edit.goto", "Go to Page…", {"Mod+Alt+G"}, "page"},
      {"app.preferences", "Preferences…", {"Mod+,"}, "tools"},
      {"frame.nextBox", "Next Box", {"Mod+Alt+ArrowDown"}, "format/frame"},
      {"picture.clip.hexagon", "Hexagon", {}, "format/picture"},
      {"table.mergeDown", "Merge with Cell Below", {}, "format/table"},
      {"arrange.wrap.contour", "Tight", {}, "arrange/wrap"},
      {"insert.shape.callout", "Speech Bubble", {}, "insert/shapes"},
      {"page.add", "Insert Page", {"Mod+Shift+N"}, "page"},
      {"page.suppressFolio", "Suppress Page Number", {}, "page/booklet"},
      {"view.fitWidth", "Page Width", {"Mod+Alt+0"}, "view/zoom"},
      {"view.ribbon", "Collapse Ribbon", {"Mod+F1"}, "view/panels"},
      {"app.commandPalette", "Command Palette…", {"Mod+K", "Mod+Shift+P"}, "help"},
  };
  for (const Case& c : cases) {
    const CommandRecord* command = fixture.editor.extensions().command(c.id);
    // The lines below dereference the record, so a missing command has to end the test here. Rows
    // after it are then not checked.
    ASSERT_NE(command, nullptr) << c.id;
    EXPECT_EQ(command->label, c.label) << c.id;
    EXPECT_EQ(command->shortcut, c.shortcut) << c.id;
    EXPECT_EQ(command->category, c.category) << c.id;
  }
}

// Only a few landmarks are compared, so a command can be added inside a group without touching
// this test, as long as the first and last ids stay in place.
TEST(Catalogue, GroupsAreRegisteredCoreToolsApplicationWithPageCommandsAtTheCorePosition) {
  CatalogueFixture fixture;
  std::vector<std::string> ids = commandIds(fixture.editor);
  EXPECT_EQ(ids.front(), "edit.undo");
  EXPECT_EQ(ids.back(), "help.about");
  // Both commands answer to Mod+=, and a key goes to the first enabled match in registration
  // order. Subscript has to come first to win while a text frame is selected.
  EXPECT_LT(position(ids, "format.subscript"), position(ids, "view.zoomIn"));
  EXPECT_LT(position(ids, "view.masterPage"), position(ids, "tool.select"));
  EXPECT_LT(position(ids, "tool.zoom"), position(ids, "file.new"));
  EXPECT_LT(position(ids, "page.add"), position(ids, "page.duplicate"));
  // A set drops repeats, so equal sizes mean that no id occurs twice.
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  EXPECT_EQ(fixture.editor.extensions().tools().size(), 11u);
  // Shapes of the list: 15, all in their own category.
  EXPECT_EQ(std::count_if(ids.begin(), ids.end(),
                          [](const std::string& id) { return id.rfind("insert.shape.", 0) == 0; }),
            15);
}

TEST(Catalogue, EnablementFollowsTheSelection) {
  CatalogueFixture fixture;
  Editor& e = fixture.editor;
  // The lookup is dereferenced unchecked, so ids passed here must be registered.
  auto enabled = [&](const char* id) { return commandEnabled(*e.extensions().command(id), e); };
  EXPECT_FALSE(enabled("edit.delete"));
  EXPECT_FALSE(enabled("edit.copy"));
  EXPECT_TRUE(enabled("edit.selectAll"));
  // One shape is enough to delete or to set an arrow end. Grouping needs more than one item, and
  // the frame and picture commands need an item of their own kind.
  fixture.selectItems({fixture.shapeId});
  EXPECT_TRUE(enabled("edit.delete"));
  EXPECT_TRUE(enabled("shape.arrowEnd"));
  EXPECT_FALSE(enabled("arrange.group"));
  EXPECT_FALSE(enabled("frame.columns.2"));
  EXPECT_FALSE(enabled("picture.fit.fill"));
  // Two items can be grouped but not yet distributed. One text frame among them is enough for the
  // column command, even with a shape beside it.
  fixture.selectItems({fixture.shapeId, fixture.frameId});
  EXPECT_TRUE(enabled("arrange.group"));
  EXPECT_FALSE(enabled("arrange.distribute.h"));
  EXPECT_TRUE(enabled("frame.columns.2"));
  // With a caret in the frame, deleting the item is off although the frame is still in itemIds,
  // while vertical alignment stays available.
  fixture.editFrame();
  EXPECT_FALSE(enabled("edit.delete"));
  EXPECT_TRUE(enabled("frame.valign.middle"));
  // Nothing performs these in the fixture's shell.
  EXPECT_FALSE(enabled("file.open"));
  // The registered commands share this host, so a name added later enables its command without
  // registering again.
  fixture.host->actions.insert("file.open");
  EXPECT_TRUE(enabled("file.open"));
  EXPECT_TRUE(enabled("format.bold"));
  EXPECT_TRUE(enabled("insert.lineBreak"));
}

TEST(Catalogue, TextFormatsApplyToTheStoriesOfSelectedFramesAndShareKeysWithTheView) {
  CatalogueFixture fixture;
  Editor& e = fixture.editor;
  // The frame holds only the id of its story. The text and its formatting live under stories in
  // the document.
  std::string storyId = model::getItem(e.doc(), fixture.frameId)["storyId"].asString();
  // Reads the document anew at each call, so each check sees the state after the latest command.
  auto firstRun = [&] { return e.doc()["stories"][storyId]["paragraphs"][0]["runs"][0]["props"]; };
  const CommandRecord& bold = *e.extensions().command("format.bold");
  fixture.selectItems({fixture.frameId});
  // A present false means a toggle that is off, which differs from an empty optional, the answer
  // for a command without a state.
  EXPECT_EQ(commandChecked(bold, e), std::optional<bool>(false));
  ASSERT_TRUE(e.execute("format.bold"));
  EXPECT_EQ(firstRun()["fontWeight"].asNumber(), 700);
  EXPECT_EQ(commandChecked(bold, e), std::optional<bool>(true));
  ASSERT_TRUE(e.execute("format.bold"));
  // The fallback of 400 lets this pass whether the second run removes the weight or writes a
  // normal one.
  EXPECT_EQ(firstRun()["fontWeight"].asNumber(400), 400);

  // Mod+= is Subscript with a text frame selected and Zoom In with a shape.
  KeyEvent modEquals{"=", "Equal", true, false, false, false};
  // The last argument says the platform is not macOS, so Ctrl counts as Mod and the event reads
  // mod+=.
  EXPECT_EQ(commandForKey(e, modEquals, false)->id, "format.subscript");
  fixture.selectItems({fixture.shapeId});
  EXPECT_EQ(commandForKey(e, modEquals, false)->id, "view.zoomIn");

  // The key check above left the shape selected, and the text commands below need the frame again.
  fixture.selectItems({fixture.frameId});
  ASSERT_TRUE(e.execute("format.growFont"));
  EXPECT_EQ(firstRun()["fontSize"].asNumber(), 12);  // the default 11 steps to 12
  ASSERT_TRUE(e.execute("format.align.center"));
  EXPECT_EQ(commandChecked(*e.extensions().command("format.align.center"), e),
            std::optional<bool>(true));
}

TEST(Catalogue, ItemCommandsChangeThePublicationInOneStep) {
  CatalogueFixture fixture;
  Editor& e = fixture.editor;
  fixture.selectItems({fixture.shapeId});
  Value before = model::getItem(e.doc(), fixture.shapeId);
  ASSERT_TRUE(e.execute("edit.duplicate"));
  // Duplicating selects the copy alone, so the lock and delete that follow act on the copy and not
  // on the original.
  ASSERT_EQ(e.selection()["itemIds"].size(), 1u);
  Value copy = model::getItem(e.doc(), e.selection()["itemIds"][0].asStringView());
  EXPECT_NE(copy["id"], before["id"]);
  // Compared with the original's place, not with fixed numbers, so the default position of a new
  // shape is free to change.
  EXPECT_EQ(copy["x"].asNumber(), before["x"].asNumber() + 12);
  EXPECT_EQ(copy["y"].asNumber(), before["y"].asNumber() + 12);
  EXPECT_EQ(e.history().undoLabel(), std::optional<std::string>("Duplicate"));

  ASSERT_TRUE(e.execute("arrange.lock"));
  EXPECT_TRUE(model::getItem(e.doc(), copy["id"].asStringView())["locked"].isTrue());
  // The undo step is named after what was done, not after the menu label, which is "Lock /
  // Unlock".
  EXPECT_EQ(e.history().undoLabel(), std::optional<std::string>("Lock"));
  // A locked item stays when deleted.
  ASSERT_TRUE(e.execute("edit.delete"));
  EXPECT_FALSE(model::getItem(e.doc(), copy["id"].asStringView()).isNull());
  // The selection is emptied even though the locked item remains, so the shape has to be selected
  // again below.
  EXPECT_TRUE(e.selection()["itemIds"].empty());

  fixture.selectItems({fixture.shapeId});
  ASSERT_TRUE(e.execute("edit.delete"));
  EXPECT_TRUE(model::getItem(e.doc(), fixture.shapeId).isNull());
  // A single undo brings the shape back, which shows that the delete was recorded as one step.
  ASSERT_TRUE(e.execute("edit.undo"));
  EXPECT_FALSE(model::getItem(e.doc(), fixture.shapeId).isNull());
}

TEST(Catalogue, ZoomStepsAlongTheLadderAndStopsAtItsEnds) {
  CatalogueFixture fixture;
  Editor& e = fixture.editor;
  struct Case {
    double from;
    const char* command;
    double to;
  };
  // A zoom between two steps moves to the neighbouring step in the chosen direction: 0.4 goes out
  // to 0.33, and 0.3300001 goes in to 0.5. At 16 and 0.1 the ladder ends and the zoom stays put.
  // Actual size ignores the ladder and goes straight to 1.
  const Case cases[] = {{1, "view.zoomIn", 1.25},        {0.33, "view.zoomIn", 0.5},
                        {0.3300001, "view.zoomIn", 0.5}, {0.4, "view.zoomOut", 0.33},
                        {16, "view.zoomIn", 16},         {0.1, "view.zoomOut", 0.1},
                        {3.5, "view.actualSize", 1}};
  for (const Case& c : cases) {
    e.setView(Value::object({{"zoom", c.from}}));
    e.execute(c.command);
    EXPECT_DOUBLE_EQ(e.view()["zoom"].asNumber(), c.to) << c.from << " " << c.command;
  }
}

TEST(Catalogue, TogglesReportTheirState) {
  CatalogueFixture fixture;
  Editor& e = fixture.editor;
  const CommandRecord& guides = *e.extensions().command("view.guides");
  EXPECT_EQ(commandChecked(guides, e), std::optional<bool>(true));
  e.execute("view.guides");
  EXPECT_EQ(commandChecked(guides, e), std::optional<bool>(false));
  EXPECT_FALSE(e.view()["showGuides"].isTrue());
  e.execute("view.twoPage");
  EXPECT_EQ(e.view()["spread"].asString(), "two-page");
  // Undo is an action with no on or off state, so it reports nothing at all instead of false.
  EXPECT_FALSE(commandChecked(*e.extensions().command("edit.undo"), e).has_value());
}

TEST(Catalogue, PageCommandsFollowTheActivePage) {
  CatalogueFixture fixture;
  Editor& e = fixture.editor;
  auto enabled = [&](const char* id) { return commandEnabled(*e.extensions().command(id), e); };
  auto checked = [&](const char* id) { return commandChecked(*e.extensions().command(id), e); };
  // A publication with one page can neither lose it nor move it in either direction.
  EXPECT_FALSE(enabled("page.delete"));
  EXPECT_FALSE(enabled("page.moveUp"));
  EXPECT_FALSE(enabled("page.moveDown"));
  ASSERT_TRUE(e.execute("page.add"));
  ASSERT_EQ(e.doc()["pages"].size(), 2u);
  EXPECT_TRUE(enabled("page.delete"));
  std::string first = e.doc()["pages"][0]["id"].asString();
  // Indexes start at 0. The first page has one below it, which is what moving down needs.
  e.setActivePage(0);
  ASSERT_TRUE(e.execute("page.moveDown"));
  EXPECT_EQ(e.doc()["pages"][1]["id"].asString(), first);
  // The active index follows the moved page from 0 to 1. That page is now the last, so moving down
  // is disabled again.
  EXPECT_EQ(e.view()["activePage"].asNumber(), 1);
  EXPECT_FALSE(enabled("page.moveDown"));
  EXPECT_EQ(checked("page.portrait"), std::optional<bool>(true));
  ASSERT_TRUE(e.execute("page.landscape"));
  EXPECT_EQ(checked("page.landscape"), std::optional<bool>(true));
  ASSERT_TRUE(e.execute("page.suppressFolio"));
  EXPECT_EQ(checked("page.suppressFolio"), std::optional<bool>(true));
  // The same command enters and leaves master editing: the first run sets editingMasterId and the
  // second clears it. In between, suppressing the folio is disabled although it ran just before.
  ASSERT_TRUE(e.execute("view.masterPage"));
  EXPECT_TRUE(e.view()["editingMasterId"].isString());
  EXPECT_FALSE(enabled("page.suppressFolio"));
  ASSERT_TRUE(e.execute("view.masterPage"));
  EXPECT_TRUE(e.view()["editingMasterId"].isNull());
}

TEST(Catalogue, EscapeEndsTextEditingBeforeItClearsTheSelection) {
  CatalogueFixture fixture;
  Editor& e = fixture.editor;
  fixture.editFrame();
  // The first run drops only the caret and keeps the frame selected. It takes a second run to
  // clear the items.
  e.execute("edit.deselect");
  EXPECT_TRUE(e.selection()["text"].isNull());
  EXPECT_EQ(e.selection()["itemIds"].size(), 1u);
  e.execute("edit.deselect");
  EXPECT_TRUE(e.selection()["itemIds"].empty());
}

TEST(Catalogue, ShellCommandsHandTheirWorkToTheShell) {
  CatalogueFixture fixture;
  // These sets state what the shell can do. help.website is declared but not run, so its absence
  // from performed shows that declaring an action does not perform it.
  fixture.host->actions = {"file.save", "help.website"};
  fixture.host->dialogs = {"about"};
  EXPECT_TRUE(fixture.editor.execute("file.save"));
  EXPECT_TRUE(fixture.editor.execute("help.about"));
  // Neither set names this one, so execute reports failure and nothing reaches performed.
  EXPECT_FALSE(fixture.editor.execute("file.print"));
  // Dialogs arrive through the same callback as actions, told apart by the "dialog:" prefix.
  EXPECT_EQ(fixture.performed, (std::vector<std::string>{"file.save", "dialog:about"}));
}

}  // namespace
}  // namespace brisle::editor
