#include <gtest/gtest.h>

#include <set>

#include "brisle/editor/commands.h"
#include "brisle/model/items.h"
#include "command_fixtures.h"

namespace brisle::editor {
namespace {

using model::Value;
using testing::CatalogueFixture;

std::vector<std::string> commandIds(const Editor& editor) {
  std::vector<std::string> ids;
  for (const auto& command : editor.extensions().commands().entries())
    ids.push_back(command->id);
  return ids;
}

std::ptrdiff_t position(const std::vector<std::string>& ids, const std::string& id) {
  auto found = std::find(ids.begin(), ids.end(), id);
  return found == ids.end() ? -1 : found - ids.begin();
}

TEST(Catalogue, RecordsCarryTheirLabelsShortcutsAndCategories) {
  CatalogueFixture fixture;
  struct Case {
    const char* id;
    const char* label;
    std::vector<std::string> shortcut;
    const char* category;
  };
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
    ASSERT_NE(command, nullptr) << c.id;
    EXPECT_EQ(command->label, c.label) << c.id;
    EXPECT_EQ(command->shortcut, c.shortcut) << c.id;
    EXPECT_EQ(command->category, c.category) << c.id;
  }
}

TEST(Catalogue, GroupsAreRegisteredCoreToolsApplicationWithPageCommandsAtTheCorePosition) {
  CatalogueFixture fixture;
  std::vector<std::string> ids = commandIds(fixture.editor);
  EXPECT_EQ(ids.front(), "edit.undo");
  EXPECT_EQ(ids.back(), "help.about");
  EXPECT_LT(position(ids, "format.subscript"), position(ids, "view.zoomIn"));
  EXPECT_LT(position(ids, "view.masterPage"), position(ids, "tool.select"));
  EXPECT_LT(position(ids, "tool.zoom"), position(ids, "file.new"));
  EXPECT_LT(position(ids, "page.add"), position(ids, "page.duplicate"));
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
  auto enabled = [&](const char* id) { return commandEnabled(*e.extensions().command(id), e); };
  EXPECT_FALSE(enabled("edit.delete"));
  EXPECT_FALSE(enabled("edit.copy"));
  EXPECT_TRUE(enabled("edit.selectAll"));
  fixture.selectItems({fixture.shapeId});
  EXPECT_TRUE(enabled("edit.delete"));
  EXPECT_TRUE(enabled("shape.arrowEnd"));
  EXPECT_FALSE(enabled("arrange.group"));
  EXPECT_FALSE(enabled("frame.columns.2"));
  EXPECT_FALSE(enabled("picture.fit.fill"));
  fixture.selectItems({fixture.shapeId, fixture.frameId});
  EXPECT_TRUE(enabled("arrange.group"));
  EXPECT_FALSE(enabled("arrange.distribute.h"));
  EXPECT_TRUE(enabled("frame.columns.2"));
  fixture.editFrame();
  EXPECT_FALSE(enabled("edit.delete"));
  EXPECT_TRUE(enabled("frame.valign.middle"));
  EXPECT_TRUE(enabled("format.bold"));
  // Nothing performs these in the fixture's shell.
  EXPECT_FALSE(enabled("file.open"));
  fixture.host->actions.insert("file.open");
  EXPECT_TRUE(enabled("file.open"));
  // Effects this build lacks stay disabled.
  EXPECT_FALSE(enabled("format.strikethrough"));
  EXPECT_FALSE(enabled("page.add"));
}

TEST(Catalogue, ItemCommandsChangeThePublicationInOneStep) {
  CatalogueFixture fixture;
  Editor& e = fixture.editor;
  fixture.selectItems({fixture.shapeId});
  Value before = model::getItem(e.doc(), fixture.shapeId);
  ASSERT_TRUE(e.execute("edit.duplicate"));
  ASSERT_EQ(e.selection()["itemIds"].size(), 1u);
  Value copy = model::getItem(e.doc(), e.selection()["itemIds"][0].asStringView());
  EXPECT_NE(copy["id"], before["id"]);
  EXPECT_EQ(copy["x"].asNumber(), before["x"].asNumber() + 12);
  EXPECT_EQ(copy["y"].asNumber(), before["y"].asNumber() + 12);
  EXPECT_EQ(e.history().undoLabel(), std::optional<std::string>("Duplicate"));

  ASSERT_TRUE(e.execute("arrange.lock"));
  EXPECT_TRUE(model::getItem(e.doc(), copy["id"].asStringView())["locked"].isTrue());
  EXPECT_EQ(e.history().undoLabel(), std::optional<std::string>("Lock"));
  // A locked item stays when deleted.
  ASSERT_TRUE(e.execute("edit.delete"));
  EXPECT_FALSE(model::getItem(e.doc(), copy["id"].asStringView()).isNull());
  EXPECT_TRUE(e.selection()["itemIds"].empty());

  fixture.selectItems({fixture.shapeId});
  ASSERT_TRUE(e.execute("edit.delete"));
  EXPECT_TRUE(model::getItem(e.doc(), fixture.shapeId).isNull());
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
  EXPECT_FALSE(commandChecked(*e.extensions().command("edit.undo"), e).has_value());
}

TEST(Catalogue, EscapeEndsTextEditingBeforeItClearsTheSelection) {
  CatalogueFixture fixture;
  Editor& e = fixture.editor;
  fixture.editFrame();
  e.execute("edit.deselect");
  EXPECT_TRUE(e.selection()["text"].isNull());
  EXPECT_EQ(e.selection()["itemIds"].size(), 1u);
  e.execute("edit.deselect");
  EXPECT_TRUE(e.selection()["itemIds"].empty());
}

TEST(Catalogue, ShellCommandsHandTheirWorkToTheShell) {
  CatalogueFixture fixture;
  fixture.host->actions = {"file.save", "help.website"};
  fixture.host->dialogs = {"about"};
  EXPECT_TRUE(fixture.editor.execute("file.save"));
  EXPECT_TRUE(fixture.editor.execute("help.about"));
  EXPECT_FALSE(fixture.editor.execute("file.print"));
  EXPECT_EQ(fixture.performed, (std::vector<std::string>{"file.save", "dialog:about"}));
}

}  // namespace
}  // namespace brisle::editor
