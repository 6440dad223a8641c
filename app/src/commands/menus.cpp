/*
 * Turns the registered commands into a tree of menus and writes that tree as values in two forms.
 * A fixed layout says which commands, categories and submenus go where, and a builder walks it
 * once, menu by menu. The builder keeps a set of the ids it has placed, so a command lands in the
 * first spot that asks for it and nowhere else. Commands the layout does not reach are then added
 * by category, to their own menu or to a plug-in menu. Separators and empty submenus are tidied
 * last, when the menus are full. One recursive walk serves both output forms, which differ in a
 * key name and in how a command is written.
 */
#include <algorithm>
#include <functional>
#include <map>

#include "brisle/editor/commands.h"
#include "brisle/editor/editor.h"

namespace brisle::editor {

namespace {

using model::Value;

// One entry of a menu's list: a command id, a separator, the Open Recent
// submenu, every unplaced command of a category, or a submenu of a category.
struct Entry {
  enum class Kind { Command, Separator, Recent, Category, Submenu };
  Kind kind;
  std::string value;  // command id or category
  std::string label;  // Submenu
};

Entry cmd(std::string id) {
  return {Entry::Kind::Command, std::move(id), {}};
}
Entry sep() {
  return {Entry::Kind::Separator, {}, {}};
}
Entry recent() {
  return {Entry::Kind::Recent, {}, {}};
}
// Matches the whole category string, so cat("edit") does not bring in commands of "edit/find";
// that needs an entry of its own.
Entry cat(std::string category) {
  return {Entry::Kind::Category, std::move(category), {}};
}
// The label comes first here but last in Entry: sub("Export", "file/export") stores "file/export"
// as the value and "Export" as the label.
Entry sub(std::string label, std::string category) {
  return {Entry::Kind::Submenu, std::move(category), std::move(label)};
}

struct MenuLayout {
  // Doubles as the top category that appendRemaining compares with, so it must equal the part of
  // the command categories before the first slash.
  std::string id;
  std::string label;
  std::vector<Entry> entries;
};

// Order matters twice. Menus are filled from first to last, so an earlier menu wins a command that
// two of them could show. The last menu, Help, must stay last because build inserts the plug-in
// menu just before the final element.
const std::vector<MenuLayout>& menuLayouts() {
  static const std::vector<MenuLayout> LAYOUTS = {
      {"file",
       "File",
       {cmd("file.new"), cmd("file.open"), recent(), sep(), cmd("file.close"), cmd("file.save"),
        cmd("file.saveAs"), sep(), sub("Export", "file/export"), cmd("file.print"), sep(),
        cmd("file.properties"), cat("file")}},
      {"edit",
       "Edit",
       {cmd("edit.undo"), cmd("edit.redo"), sep(), cmd("edit.cut"), cmd("edit.copy"),
        cmd("edit.paste"), cmd("edit.duplicate"), cmd("edit.delete"), sep(), cmd("edit.selectAll"),
        cmd("edit.deselect"), sep(), cat("edit/find"), cat("edit")}},
      {"view",
       "View",
       {cmd("view.zoomIn"),
        cmd("view.zoomOut"),
        cmd("view.actualSize"),
        cat("view/zoom"),
        sep(),
        cmd("view.rulers"),
        cmd("view.guides"),
        cmd("view.margins"),
        cmd("view.baselines"),
        cmd("view.frameEdges"),
        cmd("view.specialChars"),
        cmd("view.textFlow"),
        sep(),
        cmd("view.rulerGuides"),
        cmd("view.gridGuides"),
        cmd("view.grid"),
        cmd("view.snapGuides"),
        cmd("view.snapObjects"),
        cmd("view.snapGrid"),
        cmd("view.snapBaseline"),
        sep(),
        cmd("view.twoPage"),
        cmd("view.masterPage"),
        cmd("view.measurement"),
        sep(),
        sub("Window", "view/panels"),
        cat("view")}},
      {"insert",
       "Insert",
       {cmd("insert.textBox"), cmd("insert.picture"), cmd("insert.pictureFrame"),
        cmd("insert.table"), sub("Shapes", "insert/shapes"), sep(), cmd("page.add"), sep(),
        cmd("insert.pageNumber"), cmd("insert.pageCount"), cmd("insert.date"), sep(),
        cmd("insert.lineBreak"), cmd("insert.columnBreak"), cmd("insert.frameBreak"),
        cmd("insert.nbsp"), sep(), cmd("insert.file"), cat("insert")}},
      {"format",
       "Format",
       {cmd("format.fontDialog"), cmd("format.paragraphDialog"), cmd("format.tabsDialog"), sep(),
        sub("Text", "format/text"), sub("Paragraph", "format/paragraph"), sep(),
        sub("Text Box", "format/frame"), sub("Picture", "format/picture"),
        sub("Shape", "format/shape"), sub("Table", "format/table"), cat("format")}},
      {"arrange",
       "Arrange",
       {cmd("arrange.group"), cmd("arrange.ungroup"), sep(), sub("Order", "arrange/order"),
        sub("Align", "arrange/align"), sub("Rotate & Flip", "arrange/rotate"),
        sub("Wrap Text", "arrange/wrap"), sep(), cmd("arrange.lock"), cat("arrange")}},
      {"page",
       "Page",
       {cmd("page.add"),
        cmd("page.duplicate"),
        cmd("page.delete"),
        sep(),
        cmd("page.moveUp"),
        cmd("page.moveDown"),
        sep(),
        cmd("page.prev"),
        cmd("page.next"),
        cmd("edit.goto"),
        sep(),
        cmd("page.setup"),
        cat("page/orientation"),
        cmd("page.convertBooklet"),
        sep(),
        cmd("page.section"),
        cmd("page.suppressFolio"),
        sep(),
        cmd("page.newMaster"),
        cat("page/masters"),
        cat("page")}},
      {"tools", "Tools", {cat("tools")}},
      {"help", "Help", {cmd("app.commandPalette"), sep(), cat("help")}},
  };
  return LAYOUTS;
}

// Without a slash, find gives npos and substr returns the whole string: "edit/find" becomes "edit"
// and "edit" stays "edit".
std::string topCategory(const std::string& category) {
  return category.substr(0, category.find('/'));
}

// Changes a first letter from a to z and leaves any other first byte alone, so text starting with
// a multi-byte character is not damaged.
std::string capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

// Both kinds of slash count as separators, whatever the platform. A path that ends in a slash
// gives an empty string.
std::string lastPathComponent(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Relies on a default MenuNode having the Separator kind; cleaned and treeValue go by that kind.
MenuNode separatorNode() {
  return MenuNode{};
}

MenuNode submenuNode(std::string label, std::vector<MenuNode> items) {
  MenuNode node;
  node.kind = MenuNode::Kind::Submenu;
  node.label = std::move(label);
  node.items = std::move(items);
  return node;
}

MenuNode plainItem(std::string id, std::string label, bool enabled = true) {
  MenuNode node;
  node.kind = MenuNode::Kind::Command;
  node.id = std::move(id);
  node.label = std::move(label);
  node.enabled = enabled;
  return node;
}

MenuNode recentSubmenu(const std::vector<std::string>& paths) {
  std::vector<MenuNode> items;
  if (paths.empty()) {
    // The disabled placeholder keeps the submenu from being empty, since cleaned would otherwise
    // drop Open Recent altogether.
    items.push_back(plainItem(NO_RECENT_ID, "No recent files", false));
  } else {
    // The full path travels in the id and the label shows just the last component, so two files of
    // the same name in different folders still have different ids.
    for (const std::string& path : paths)
      items.push_back(plainItem(OPEN_RECENT_PREFIX + path, lastPathComponent(path)));
    items.push_back(separatorNode());
    items.push_back(plainItem(CLEAR_RECENT_ID, "Clear Recent"));
  }
  return submenuNode("Open Recent", std::move(items));
}

// No leading, doubled or trailing separators, no empty submenus.
std::vector<MenuNode> cleaned(std::vector<MenuNode> items) {
  std::vector<MenuNode> out;
  for (MenuNode& node : items) {
    if (node.kind == MenuNode::Kind::Submenu) {
      // Inner items are cleaned first, because a submenu holding nothing but separators or empty
      // submenus becomes empty only then. Skipping it before the separator test also joins the
      // separators around it: item, separator, empty submenu, separator, item ends as item,
      // separator, item.
      node.items = cleaned(std::move(node.items));
      if (node.items.empty()) continue;
    }
    if (node.kind == MenuNode::Kind::Separator &&
        (out.empty() || out.back().kind == MenuNode::Kind::Separator))
      continue;
    out.push_back(std::move(node));
  }
  // One pop is enough, as the loop never lets two separators stand next to each other.
  if (!out.empty() && out.back().kind == MenuNode::Kind::Separator) out.pop_back();
  return out;
}

// Good for a single build: placed_ is not cleared, so a second call would find the commands
// already taken. The editor and the translator are held by reference and must outlive the builder.
class MenuBuilder {
 public:
  MenuBuilder(const Editor& editor, bool isMac, const LabelTranslator& translate)
      : editor_(editor), isMac_(isMac), translate_(translate) {}

  std::vector<TopMenu> build(const std::vector<std::string>& recentPaths) {
    std::vector<TopMenu> menus;
    for (const MenuLayout& layout : menuLayouts()) {
      TopMenu menu{layout.label, {}};
      for (const Entry& entry : layout.entries)
        place(entry, menu.items, recentPaths);
      // Runs before the next menu is laid out. A later menu's entry therefore cannot claim a
      // command whose top category is this menu's id, as it is placed by now.
      appendRemaining(layout.id, menu.items);
      menus.push_back(std::move(menu));
    }
    // Must follow the loop, since whatever is still unplaced at this point counts as a plug-in
    // command.
    TopMenu plugins{"Plug-ins", pluginItems()};
    if (!plugins.items.empty()) menus.insert(menus.end() - 1, std::move(plugins));
    // Cleaning waits until nothing more is added, because a separator that ends the layout's
    // entries may still get submenus after it from appendRemaining.
    for (TopMenu& menu : menus)
      menu.items = cleaned(std::move(menu.items));
    return menus;
  }

 private:
  void place(const Entry& entry, std::vector<MenuNode>& items,
             const std::vector<std::string>& recentPaths) {
    switch (entry.kind) {
      case Entry::Kind::Separator:
        items.push_back(separatorNode());
        break;
      case Entry::Kind::Recent:
        items.push_back(recentSubmenu(recentPaths));
        break;
      case Entry::Kind::Command:
        // An id that is not registered is skipped, so the layout may name commands that a given
        // editor lacks.
        if (const CommandRecord* command = editor_.extensions().command(entry.value))
          placeCommand(*command, items);
        break;
      case Entry::Kind::Category:
        placeCategory(entry.value, items);
        break;
      case Entry::Kind::Submenu: {
        std::vector<MenuNode> inner;
        placeCategory(entry.value, inner);
        // Pushed even when inner is empty; cleaned removes it later.
        items.push_back(submenuNode(entry.label, std::move(inner)));
        break;
      }
    }
  }

  void placeCategory(const std::string& category, std::vector<MenuNode>& items) {
    for (const auto& command : editor_.extensions().commands().entries())
      if (command->category == category) placeCommand(*command, items);
  }

  // Commands of the menu's categories that no entry named: the bare
  // category after a separator, then each sub-category as a submenu.
  void appendRemaining(const std::string& menuId, std::vector<MenuNode>& items) {
    std::vector<MenuNode> bare;
    std::vector<std::pair<std::string, std::vector<MenuNode>>> subs;
    for (const auto& command : editor_.extensions().commands().entries()) {
      if (placed_.count(command->id) || topCategory(command->category) != menuId) continue;
      if (command->category == menuId) {
        placeCommand(*command, bare);
        continue;
      }
      // The top category equals menuId but the whole category does not, so a slash must follow the
      // id and the +1 steps over it. For menu "view", "view/panels" gives "panels" and "view/a/b"
      // gives "a/b".
      std::string rest = command->category.substr(menuId.size() + 1);
      // A linear search over a vector keeps the submenus in the order their first command appears,
      // where a map would sort them.
      auto found = std::find_if(subs.begin(), subs.end(),
                                [&](const auto& entry) { return entry.first == rest; });
      // The insertion may reallocate subs, so found has to be taken from its result.
      if (found == subs.end()) found = subs.insert(subs.end(), {rest, {}});
      placeCommand(*command, found->second);
    }
    if (!bare.empty()) {
      items.push_back(separatorNode());
      for (MenuNode& node : bare)
        items.push_back(std::move(node));
    }
    for (auto& [rest, inner] : subs)
      items.push_back(submenuNode(capitalised(rest), std::move(inner)));
  }

  // Groups the leftovers by their full category, slashes included: "acme/tools" becomes one
  // submenu labelled "Acme/tools". Commands with an empty category are left out, so such a command
  // shows up only if a layout entry names its id.
  std::vector<MenuNode> pluginItems() {
    std::vector<std::pair<std::string, std::vector<MenuNode>>> byCategory;
    for (const auto& command : editor_.extensions().commands().entries()) {
      if (placed_.count(command->id) || command->category.empty()) continue;
      auto found = std::find_if(byCategory.begin(), byCategory.end(), [&](const auto& entry) {
        return entry.first == command->category;
      });
      if (found == byCategory.end())
        found = byCategory.insert(byCategory.end(), {command->category, {}});
      placeCommand(*command, found->second);
    }
    std::vector<MenuNode> items;
    for (auto& [category, inner] : byCategory)
      items.push_back(submenuNode(capitalised(category), std::move(inner)));
    return items;
  }

  // The one way a command enters the tree, which is what makes placed_ reliable. "page.add" is
  // listed under both Insert and Page; Insert comes first, so the Page entry adds nothing.
  void placeCommand(const CommandRecord& command, std::vector<MenuNode>& items) {
    if (!placed_.insert(command.id).second) return;
    // Enabled and checked states are read now and stored, so the tree is a snapshot and has to be
    // rebuilt to follow the editor.
    MenuNode node = plainItem(command.id, command.label, commandEnabled(command, editor_));
    // For "file.new" the key is "cmd.file.new". With no translator, or no translation for the key,
    // the command's own label stays.
    if (translate_)
      if (std::optional<std::string> translated = translate_("cmd." + command.id))
        node.label = *translated;
    if (!command.shortcut.empty()) {
      // A command may have several shortcuts; the menu shows the first, and the accelerator is
      // made from the same one.
      node.shortcut = displayShortcut(command.shortcut.front(), isMac_);
      node.accelerator = acceleratorFor(command.shortcut.front());
    }
    node.checked = commandChecked(command, editor_);
    items.push_back(std::move(node));
  }

  const Editor& editor_;
  bool isMac_;
  // Asked for command labels alone; the labels of menus and submenus come from the layout or from
  // category names.
  const LabelTranslator& translate_;
  std::set<std::string> placed_;
};

// A menu tree as a value: separators and submenus the same way in both
// forms, commands through `leaf`.
Value treeValue(const MenuNode& node, const char* kindKey,
                const std::function<Value(const MenuNode&)>& leaf) {
  switch (node.kind) {
    case MenuNode::Kind::Separator:
      return Value::object({{kindKey, "separator"}});
    case MenuNode::Kind::Submenu: {
      std::vector<Value> items;
      for (const MenuNode& inner : node.items)
        items.push_back(treeValue(inner, kindKey, leaf));
      return Value::object(
          {{kindKey, "submenu"}, {"label", node.label}, {"items", Value::array(std::move(items))}});
    }
    // Leaves the switch so that leaf writes the command below.
    case MenuNode::Kind::Command:
      break;
  }
  return leaf(node);
}

// Cut, copy and paste are reduced to a predefined entry that carries no id, label, accelerator or
// enabled state.
Value nativeCommand(const MenuNode& node) {
  static const std::map<std::string, std::string, std::less<>> PREDEFINED = {
      {"edit.cut", "cut"}, {"edit.copy", "copy"}, {"edit.paste", "paste"}};
  if (auto found = PREDEFINED.find(node.id); found != PREDEFINED.end())
    return Value::object({{"type", "predefined"}, {"which", found->second}});
  // The type depends on whether checked holds a value, not on that value: a toggle that is off is
  // still a "check" with checked false, while a plain command is an "item" without the key.
  Value record =
      Value::object({{"type", node.checked ? "check" : "item"},
                     {"id", node.id},
                     {"label", node.label},
                     {"accelerator", node.accelerator ? Value(*node.accelerator) : Value()},
                     {"enabled", node.enabled}});
  return node.checked ? record.with("checked", *node.checked) : record;
}

// Keeps the same keys for all commands: checked is null for one that has no checked state, where
// the native form leaves the key out.
Value modelCommand(const MenuNode& node) {
  return Value::object({{"kind", "command"},
                        {"id", node.id},
                        {"label", node.label},
                        {"shortcut", node.shortcut},
                        {"enabled", node.enabled},
                        {"checked", node.checked ? Value(*node.checked) : Value()}});
}

Value menusValue(const std::vector<TopMenu>& menus, const char* kindKey,
                 const std::function<Value(const MenuNode&)>& leaf) {
  std::vector<Value> list;
  // Each top menu is wrapped as a submenu node, so treeValue handles the bar's menus and nested
  // submenus alike.
  for (const TopMenu& menu : menus)
    list.push_back(treeValue(submenuNode(menu.label, menu.items), kindKey, leaf));
  return Value::array(std::move(list));
}

}  // namespace

std::vector<TopMenu> buildMenus(const Editor& editor, bool isMac,
                                const std::vector<std::string>& recentPaths,
                                const LabelTranslator& translate) {
  return MenuBuilder(editor, isMac, translate).build(recentPaths);
}

Value nativeMenu(const std::vector<TopMenu>& menus) {
  return menusValue(menus, "type", nativeCommand);
}

Value menuModelValue(const std::vector<TopMenu>& menus) {
  return menusValue(menus, "kind", modelCommand);
}

}  // namespace brisle::editor
