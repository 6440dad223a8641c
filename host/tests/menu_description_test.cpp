/*
 * Checks how menus described in JSON become MenuSpec trees, and how accelerator texts become
 * modifiers and a key name. Parsing checks the shape of the nodes and keeps accelerators as plain
 * text; validateAccelerators or parseAccelerator judges them afterwards, so a menu can parse and
 * still be refused. The built-in menu bar and the one-line outline are checked on the same types.
 * Error messages are compared word for word.
 */
#include "lib/menu_description.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace brisle::host {
namespace {

using nlohmann::json;

TEST(MenuSpec, ReadsEveryKindOfNode) {
  auto menus = parseMenuSpecs(json::parse(R"([
    {"type": "submenu", "label": "File", "items": [
      {"type": "item", "id": "file.open", "label": "Open…", "accelerator": "CmdOrCtrl+O"},
      {"type": "check", "id": "view.grid", "label": "Grid", "checked": true, "enabled": false},
      {"type": "separator"},
      {"type": "predefined", "which": "selectAll"},
      {"type": "predefined", "which": "quit"},
      {"type": "submenu", "label": "Open Recent", "items": [], "enabled": false}
    ]}
  ])"));
  ASSERT_EQ(menus.size(), 1u);
  const MenuSpec& file = menus[0];
  EXPECT_EQ(file.type, MenuSpec::Type::Submenu);
  // No "enabled" was given for this submenu; items are enabled unless the description says
  // otherwise.
  EXPECT_TRUE(file.enabled);
  ASSERT_EQ(file.items.size(), 6u);
  EXPECT_EQ(file.items[0].id, "file.open");
  EXPECT_EQ(file.items[0].accelerator, "CmdOrCtrl+O");
  EXPECT_TRUE(file.items[0].enabled);
  EXPECT_EQ(file.items[1].type, MenuSpec::Type::Check);
  EXPECT_TRUE(file.items[1].checked);
  EXPECT_FALSE(file.items[1].enabled);
  EXPECT_EQ(file.items[2].type, MenuSpec::Type::Separator);
  EXPECT_EQ(file.items[3].type, MenuSpec::Type::Predefined);
  EXPECT_EQ(file.items[3].which, MenuSpec::Predefined::SelectAll);
  // The predefined "quit" is accepted but turned into a separator, so the item count and the
  // positions of later items stay the same.
  EXPECT_EQ(file.items[4].type, MenuSpec::Type::Separator);
  EXPECT_FALSE(file.items[5].enabled);
}

// Each row breaks one rule and gives the exact message: a field missing, a field of the wrong
// type, an unknown type name, or a node that is not an object.
TEST(MenuSpec, RejectsNodesThatBreakTheSchema) {
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"type": "check", "id": "a", "label": "A"})", "missing field `checked`"},
      {R"({"type": "item", "label": "A"})", "missing field `id`"},
      {R"({"type": "item", "id": "a"})", "missing field `label`"},
      {R"({"type": "item", "id": 3, "label": "A"})",
       "invalid type: number for field `id`, expected string"},
      {R"({"type": "item", "id": "a", "label": "A", "enabled": "yes"})",
       "invalid type: string for field `enabled`, expected boolean"},
      {R"({"type": "submenu", "label": "A"})", "missing field `items`"},
      {R"({"type": "predefined"})", "missing field `which`"},
      {R"({"label": "A"})", "missing field `type`"},
      {R"({"type": "radio"})",
       "unknown variant `radio`, expected one of `item`, `check`, `separator`, `predefined`, "
       "`submenu`"},
      {R"("item")", "invalid type: string, expected a menu item"},
  };
  for (const Case& c : cases) {
    try {
      parseMenuSpec(json::parse(c.json));
      // Reached when nothing was thrown; without it an accepted node would pass unnoticed.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const MenuSpecError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.json;
    }
  }
}

TEST(MenuSpec, DefaultMenuBar) {
  auto menus = defaultMenu();
  std::vector<std::string> labels;
  for (const MenuSpec& menu : menus)
    labels.push_back(menu.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"File", "Edit", "View", "Insert", "Format", "Arrange",
                                              "Page", "Help"}));
  // Items are addressed by position, separators included, so inserting an entry in the default
  // menu shifts the indexes used here.
  const MenuSpec& open = menus[0].items[1];
  EXPECT_EQ(open.id, "file.open");
  EXPECT_EQ(open.label, "Open…");
  EXPECT_EQ(open.accelerator, "CmdOrCtrl+O");
  EXPECT_EQ(menus[0].items[4].accelerator, "CmdOrCtrl+Shift+S");
  EXPECT_EQ(menus[1].items[3].type, MenuSpec::Type::Predefined);
  EXPECT_EQ(menus[7].items[0].id, "help.about");
  EXPECT_EQ(menus[7].items[0].accelerator, std::nullopt);
  // Every accelerator of the built-in menu must be one the parser accepts.
  EXPECT_NO_THROW(validateAccelerators(menus));
}

TEST(Accelerator, ParsesModifiersAndKeys) {
  // Key names come out in the form GDK uses: letters in lower case, signs by name, Enter as
  // Return. Plus signs both separate and name a key, so "Ctrl++" is Control with plus. CmdOrCtrl
  // sets control, and modifiers are read in any case.
  struct Case {
    const char* text;
    bool control, alt, shift;
    const char* key;
  } cases[] = {
      {"CmdOrCtrl+Shift+S", true, false, true, "s"},
      {"Ctrl+Alt+Delete", true, true, false, "Delete"},
      {"CmdOrCtrl+=", true, false, false, "equal"},
      {"CmdOrCtrl+-", true, false, false, "minus"},
      {"CmdOrCtrl+Plus", true, false, false, "plus"},
      {"Ctrl++", true, false, false, "plus"},
      {"CmdOrCtrl+[", true, false, false, "bracketleft"},
      {"CmdOrCtrl+.", true, false, false, "period"},
      {"Shift+Space", false, false, true, "space"},
      {"Alt+Enter", false, true, false, "Return"},
      {"F5", false, false, false, "F5"},
      {"cmdorctrl+shift+7", true, false, true, "7"},
  };
  for (const Case& c : cases) {
    Accelerator accelerator = parseAccelerator(c.text);
    EXPECT_EQ(accelerator.control, c.control) << c.text;
    EXPECT_EQ(accelerator.alt, c.alt) << c.text;
    EXPECT_EQ(accelerator.shift, c.shift) << c.text;
    EXPECT_EQ(accelerator.keyName, c.key) << c.text;
  }
}

TEST(Accelerator, RefusesWhatTheMenuCannotShow) {
  // The refused texts cover an empty key, an unknown modifier, unknown keys and function keys out
  // of range at both ends. "Ctrl+S+" fails where "Ctrl++" is accepted, because S already stands in
  // the key's place.
  for (const char* text :
       {"", "Ctrl+", "Hyper+S", "CmdOrCtrl+Shift+Banana", "F25", "F0", "Ctrl+S+", "Ctrl+§"}) {
    EXPECT_THROW(parseAccelerator(text), MenuSpecError) << text;
  }
  try {
    parseAccelerator("CmdOrCtrl+Banana");
  } catch (const MenuSpecError& error) {
    EXPECT_STREQ(error.what(), "invalid accelerator “CmdOrCtrl+Banana”: unknown key “Banana”");
  }
  // Parsing lets the bad accelerator through; the check then has to go into the submenu to find
  // it.
  auto menus = parseMenuSpecs(json::parse(R"([{"type": "submenu", "label": "A", "items": [
    {"type": "item", "id": "a", "label": "A", "accelerator": "Ctrl+Nope"}]}])"));
  EXPECT_THROW(validateAccelerators(menus), MenuSpecError);
}

TEST(MenuOutline, ListsEveryMenuWithItsItemsOnOneLine) {
  auto menus = parseMenuSpecs(json::parse(R"([
    {"type": "submenu", "label": "Edit", "items": [
      {"type": "item", "id": "edit.undo", "label": "Undo", "accelerator": "CmdOrCtrl+Z"},
      {"type": "separator"},
      {"type": "predefined", "which": "copy"},
      {"type": "submenu", "label": "Find", "items": [
        {"type": "check", "id": "view.grid", "label": "Grid", "checked": true}]}]},
    {"type": "submenu", "label": "Help", "items": []}])"));
  // A submenu is its label followed by its items in brackets, nested ones alike; an item is its id
  // with the accelerator in parentheses, a separator is a dash, and a predefined item is its name.
  // The check state is not shown, and an empty menu keeps its brackets.
  EXPECT_EQ(menuOutline(menus), "Edit[edit.undo(CmdOrCtrl+Z) - Copy Find[view.grid]] Help[]");
}

}  // namespace
}  // namespace brisle::host
