/*
 * Checks the menu trees that buildMenus derives from an editor's commands, and the JSON-like
 * description that nativeMenu makes from such trees. A test creates a CatalogueFixture, registers
 * extra commands on its editor if it needs them, and then builds the menus, so registration has to
 * come before the build. The helpers menu and submenu find a part of the built tree by label, and
 * outline flattens one level into strings that compare with an expected list in a single
 * assertion. The found nodes are references into the built vector, which therefore has to stay
 * alive in a local variable.
 */
#include <gtest/gtest.h>

#include "brisle/editor/commands.h"
#include "brisle/model/json.h"
#include "command_fixtures.h"

namespace brisle::editor {
namespace {

using model::Value;
using testing::CatalogueFixture;

// Throws on a missing label instead of returning a pointer, so a renamed menu fails the test with
// that label in the message. The result refers into the argument, so passing a temporary vector
// and keeping the result would leave a dangling reference.
const TopMenu& menu(const std::vector<TopMenu>& menus, const std::string& label) {
  for (const TopMenu& top : menus)
    if (top.label == label) return top;
  throw std::runtime_error("no menu " + label);
}

// The ids and submenu labels of a menu, separators as "---".
std::vector<std::string> outline(const std::vector<MenuNode>& items) {
  std::vector<std::string> out;
  for (const MenuNode& node : items) {
    // A submenu's label is put in brackets so that it can't be taken for a command id. Its
    // children are not visited; a test that wants them calls outline again on the submenu's own
    // items.
    if (node.kind == MenuNode::Kind::Separator) out.push_back("---");
    if (node.kind == MenuNode::Kind::Command) out.push_back(node.id);
    if (node.kind == MenuNode::Kind::Submenu) out.push_back("[" + node.label + "]");
  }
  return out;
}

// The kind is compared as well as the label, because a command may carry the same text as a
// submenu.
const MenuNode& submenu(const std::vector<MenuNode>& items, const std::string& label) {
  for (const MenuNode& node : items)
    if (node.kind == MenuNode::Kind::Submenu && node.label == label) return node;
  throw std::runtime_error("no submenu " + label);
}

// The label is copied from record.id, not from the parameter, which has already been moved from at
// that point. The two state predicates stay unset here, and a test that needs them adds them to
// the returned record.
CommandRecord plugin(std::string id, std::string category) {
  CommandRecord record;
  record.id = std::move(id);
  record.label = record.id;
  record.category = std::move(category);
  record.run = [](Editor&, const Value&) {};
  return record;
}

TEST(Menus, TheBarHoldsTheCatalogueInItsMenus) {
  CatalogueFixture fixture;
  std::vector<TopMenu> menus = buildMenus(fixture.editor, false, {});
  std::vector<std::string> labels;
  for (const TopMenu& top : menus)
    labels.push_back(top.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"File", "Edit", "View", "Insert", "Format", "Arrange",
                                              "Page", "Tools", "Help"}));
  EXPECT_EQ(outline(menu(menus, "Edit").items),
            (std::vector<std::string>{"edit.undo", "edit.redo", "---", "edit.cut", "edit.copy",
                                      "edit.paste", "edit.duplicate", "edit.delete", "---",
                                      "edit.selectAll", "edit.deselect", "---", "edit.find",
                                      "edit.replace"}));
  EXPECT_EQ(
      outline(menu(menus, "Arrange").items),
      (std::vector<std::string>{"arrange.group", "arrange.ungroup", "---", "[Order]", "[Align]",
                                "[Rotate & Flip]", "[Wrap Text]", "---", "arrange.lock"}));
  // page.add sits in Insert, its first place, and not again in Page.
  EXPECT_EQ(outline(menu(menus, "Page").items).front(), "page.duplicate");
  EXPECT_EQ(outline(menu(menus, "Help").items),
            (std::vector<std::string>{"app.commandPalette", "---", "help.website", "help.about"}));
  // For Tools just the two ends are pinned, so commands can be added between them without touching
  // this test.
  std::vector<std::string> tools = outline(menu(menus, "Tools").items);
  EXPECT_EQ(tools.front(), "tool.select");
  EXPECT_EQ(tools.back(), "app.preferences");
  EXPECT_EQ(submenu(menu(menus, "Insert").items, "Shapes").items.size(), 15u);
}

TEST(Menus, OpenRecentListsThePathsOrSaysThereAreNone) {
  CatalogueFixture fixture;
  // With no paths the submenu still holds one entry, a disabled placeholder, rather than being
  // empty.
  std::vector<TopMenu> none = buildMenus(fixture.editor, false, {});
  const MenuNode& empty = submenu(menu(none, "File").items, "Open Recent");
  ASSERT_EQ(empty.items.size(), 1u);
  EXPECT_EQ(empty.items[0].id, "file.noRecent");
  EXPECT_EQ(empty.items[0].label, "No recent files");
  EXPECT_FALSE(empty.items[0].enabled);
  // One path uses slashes and the other backslashes. The id keeps the full path after the colon,
  // while the label is the part after the last separator of either kind, so "C:\\docs\\Card.bdtp"
  // shows as "Card.bdtp".
  std::vector<TopMenu> two =
      buildMenus(fixture.editor, false, {"/home/a/Flyer.bdtp", "C:\\docs\\Card.bdtp"});
  const MenuNode& full = submenu(menu(two, "File").items, "Open Recent");
  EXPECT_EQ(outline(full.items), (std::vector<std::string>{"file.openRecent:/home/a/Flyer.bdtp",
                                                           "file.openRecent:C:\\docs\\Card.bdtp",
                                                           "---", "file.clearRecent"}));
  EXPECT_EQ(full.items[0].label, "Flyer.bdtp");
  EXPECT_EQ(full.items[1].label, "Card.bdtp");
}

TEST(Menus, PlugInCommandsFindTheirMenuOrThePlugInsMenu) {
  CatalogueFixture fixture;
  // Three categories take three routes: "tools/extra" makes a submenu Extra inside the existing
  // Tools menu, "widgets" matches no menu and lands in a Widgets submenu of Plug-ins, and "edit"
  // appends the command to the end of Edit.
  fixture.editor.extensions().registerCommand(plugin("extra.count", "tools/extra"));
  fixture.editor.extensions().registerCommand(plugin("widgets.add", "widgets"));
  fixture.editor.extensions().registerCommand(plugin("edit.more", "edit"));
  std::vector<TopMenu> menus = buildMenus(fixture.editor, false, {});
  EXPECT_EQ(outline(submenu(menu(menus, "Tools").items, "Extra").items),
            (std::vector<std::string>{"extra.count"}));
  // Guards the index below: size() is unsigned, so subtracting 2 from a smaller size would wrap to
  // a huge number.
  ASSERT_GE(menus.size(), 2u);
  EXPECT_EQ(menus[menus.size() - 2].label, "Plug-ins");
  EXPECT_EQ(outline(submenu(menus[menus.size() - 2].items, "Widgets").items),
            (std::vector<std::string>{"widgets.add"}));
  EXPECT_EQ(outline(menu(menus, "Edit").items).back(), "edit.more");
}

TEST(Menus, ItemsCarryDisplayShortcutsStatesAndTranslatedLabels) {
  CatalogueFixture fixture;
  CommandRecord broken = plugin("help.broken", "help");
  // Both predicates throw, and building the menus has to survive that. The item then appears
  // disabled, with a checked state of false rather than no checked state.
  broken.isEnabled = [](const Editor&) -> bool { throw std::runtime_error("no"); };
  broken.isChecked = [](const Editor&) -> bool { throw std::runtime_error("no"); };
  fixture.editor.extensions().registerCommand(std::move(broken));
  // Returning nullopt means the key has no translation, which is the answer for each key but the
  // one for undo.
  LabelTranslator translate = [](const std::string& key) -> std::optional<std::string> {
    if (key == "cmd.edit.undo") return "Rückgängig";
    return std::nullopt;
  };
  // The flag true yields display shortcuts such as "⌘Z"; the tests that pass false don't look at
  // that form.
  std::vector<TopMenu> menus = buildMenus(fixture.editor, true, {}, translate);
  const MenuNode& undo = menu(menus, "Edit").items[0];
  EXPECT_EQ(undo.label, "Rückgängig");
  EXPECT_EQ(undo.shortcut, "⌘Z");
  EXPECT_TRUE(undo.enabled);  // the fixture's setup can be undone
  const MenuNode& broken_ = menu(menus, "Help").items.back();
  EXPECT_EQ(broken_.id, "help.broken");
  EXPECT_FALSE(broken_.enabled);
  EXPECT_EQ(broken_.checked, std::optional<bool>(false));
}

TEST(Menus, TheNativeDescriptionUsesPredefinedItemsChecksAndAccelerators) {
  CatalogueFixture fixture;
  Value native = nativeMenu(buildMenus(fixture.editor, false, {}));
  ASSERT_TRUE(native.isArray());
  // Top-level menus are addressed by position in the order of the bar: File 0, Edit 1, View 2, and
  // so on to Tools at 7. A menu inserted earlier in the bar shifts these numbers.
  const Value& edit = native[1];
  EXPECT_EQ(edit["type"].asString(), "submenu");
  EXPECT_EQ(edit["label"].asString(), "Edit");
  EXPECT_EQ(
      model::toJson(edit["items"][0]),
      R"({"type":"item","id":"edit.undo","label":"Undo","accelerator":"CmdOrCtrl+Z","enabled":true})");
  // Separators count as elements too: undo 0, redo 1, separator 2, cut 3.
  EXPECT_EQ(model::toJson(edit["items"][3]), R"({"type":"predefined","which":"cut"})");
  const Value& view = native[2];
  // Stays null if no item has the id, and the comparison with the expected text then fails.
  Value guides;
  for (const Value& item : view["items"].elements())
    if (item["id"].asStringView() == "view.guides") guides = item;
  EXPECT_EQ(
      model::toJson(guides),
      R"({"type":"check","id":"view.guides","label":"Guides","accelerator":null,"enabled":true,"checked":true})");
  // Single-letter tool keys are no menu accelerators.
  const Value& tools = native[7];
  EXPECT_TRUE(tools["items"][0]["accelerator"].isNull());
}

}  // namespace
}  // namespace brisle::editor
