/*
 * Turns menu descriptions from JSON into MenuSpec trees, and accelerator text into a key name with
 * modifier flags. parseMenuSpecs and parseMenuSpec call each other down the nested items and throw
 * MenuSpecError at the first field that is missing or mistyped. Accelerators stay plain text in
 * the tree: parseAccelerator is a separate step, run over a whole tree by validateAccelerators and
 * again when the GTK menu is built. The built-in menu, the fixed texts of predefined items and a
 * one-line outline of a tree also come from here.
 */
#include "lib/menu_description.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <nlohmann/json.hpp>

namespace brisle::host {

namespace {

using nlohmann::json;

std::string typeName(const json& value) {
  return value.type_name();
}

// Returns a reference into node, so node must outlive its use. type is both the test and the word
// in the message; a word other than “string”, “boolean” or “array” matches nothing and makes the
// call throw. A null value counts as a wrong type, not as missing.
const json& requireField(const json& node, const char* key, const char* type) {
  auto it = node.find(key);
  if (it == node.end()) throw MenuSpecError(std::string("missing field `") + key + "`");
  bool matches = (std::string_view(type) == "string" && it->is_string()) ||
                 (std::string_view(type) == "boolean" && it->is_boolean()) ||
                 (std::string_view(type) == "array" && it->is_array());
  if (!matches) {
    throw MenuSpecError("invalid type: " + typeName(*it) + " for field `" + key + "`, expected " +
                        type);
  }
  return *it;
}

// Absent and null both give nullopt, leaving the default to the caller; a string such as “yes”
// throws.
std::optional<bool> optionalBool(const json& node, const char* key) {
  auto it = node.find(key);
  if (it == node.end() || it->is_null()) return std::nullopt;
  if (!it->is_boolean()) {
    throw MenuSpecError("invalid type: " + typeName(*it) + " for field `" + key +
                        "`, expected boolean");
  }
  return it->get<bool>();
}

std::optional<std::string> optionalString(const json& node, const char* key) {
  auto it = node.find(key);
  if (it == node.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    throw MenuSpecError("invalid type: " + typeName(*it) + " for field `" + key +
                        "`, expected string");
  }
  return it->get<std::string>();
}

std::optional<MenuSpec::Predefined> predefinedFromName(const std::string& name) {
  static const std::map<std::string, MenuSpec::Predefined> NAMES = {
      {"cut", MenuSpec::Predefined::Cut},     {"copy", MenuSpec::Predefined::Copy},
      {"paste", MenuSpec::Predefined::Paste}, {"undo", MenuSpec::Predefined::Undo},
      {"redo", MenuSpec::Predefined::Redo},   {"selectAll", MenuSpec::Predefined::SelectAll}};
  auto it = NAMES.find(name);
  if (it == NAMES.end()) return std::nullopt;
  return it->second;
}

MenuSpec item(const char* id, const char* label, const char* accelerator = nullptr) {
  MenuSpec menuSpec;
  menuSpec.type = MenuSpec::Type::Item;
  menuSpec.id = id;
  menuSpec.label = label;
  if (accelerator) menuSpec.accelerator = accelerator;
  return menuSpec;
}

MenuSpec separator() {
  // Relies on the default type of MenuSpec being Separator.
  return MenuSpec{};
}

MenuSpec predefined(MenuSpec::Predefined which) {
  MenuSpec menuSpec;
  menuSpec.type = MenuSpec::Type::Predefined;
  menuSpec.which = which;
  return menuSpec;
}

MenuSpec submenu(const char* label, std::vector<MenuSpec> items) {
  MenuSpec menuSpec;
  menuSpec.type = MenuSpec::Type::Submenu;
  menuSpec.label = label;
  menuSpec.items = std::move(items);
  return menuSpec;
}

// Keys written as themselves in an accelerator, by the toolkit's key name.
const std::map<std::string, std::string>& namedKeys() {
  // Lookups are case-sensitive. The right-hand names must be ones GDK knows, since the GTK menu
  // builder passes them to gdk_keyval_from_name. “Plus” is also how parseAccelerator passes on a
  // literal “+”.
  static const std::map<std::string, std::string> KEYS = {{"=", "equal"},
                                                          {"-", "minus"},
                                                          {"Plus", "plus"},
                                                          {"[", "bracketleft"},
                                                          {"]", "bracketright"},
                                                          {",", "comma"},
                                                          {".", "period"},
                                                          {"/", "slash"},
                                                          {";", "semicolon"},
                                                          {"'", "apostrophe"},
                                                          {"`", "grave"},
                                                          {"\\", "backslash"},
                                                          {"Space", "space"},
                                                          {"Enter", "Return"},
                                                          {"Return", "Return"},
                                                          {"Tab", "Tab"},
                                                          {"Escape", "Escape"},
                                                          {"Esc", "Escape"},
                                                          {"Backspace", "BackSpace"},
                                                          {"Delete", "Delete"},
                                                          {"Insert", "Insert"},
                                                          {"Home", "Home"},
                                                          {"End", "End"},
                                                          {"PageUp", "Page_Up"},
                                                          {"PageDown", "Page_Down"},
                                                          {"Up", "Up"},
                                                          {"Down", "Down"},
                                                          {"Left", "Left"},
                                                          {"Right", "Right"},
                                                          {"ArrowUp", "Up"},
                                                          {"ArrowDown", "Down"},
                                                          {"ArrowLeft", "Left"},
                                                          {"ArrowRight", "Right"}};
  return KEYS;
}

std::optional<std::string> keyName(const std::string& key) {
  // Letters are lowered because Shift is carried as its own flag: “S” and “s” both give “s”. The
  // cast is needed because isalnum is undefined for negative values, which bytes of UTF-8 text can
  // have.
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
    return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(key[0]))));
  }
  // Allows one or two digits after the F, so stoi sees at most 99. “F5” and “f05” both give “F5”,
  // “F0” and “F25” are refused, and a lone “F” was already taken as a letter above.
  if (key.size() >= 2 && key.size() <= 3 && (key[0] == 'F' || key[0] == 'f') &&
      std::all_of(key.begin() + 1, key.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    int number = std::stoi(key.substr(1));
    if (number >= 1 && number <= 24) return "F" + std::to_string(number);
    return std::nullopt;
  }
  auto it = namedKeys().find(key);
  if (it != namedKeys().end()) return it->second;
  return std::nullopt;
}

void validateTree(const std::vector<MenuSpec>& menus) {
  for (const MenuSpec& menuSpec : menus) {
    if (menuSpec.accelerator) parseAccelerator(*menuSpec.accelerator);
    validateTree(menuSpec.items);
  }
}

}  // namespace

// Builds one node and, for a submenu, the subtree below it. Keys that a type does not use are
// ignored, not rejected.
MenuSpec parseMenuSpec(const json& node) {
  if (!node.is_object()) {
    throw MenuSpecError("invalid type: " + typeName(node) + ", expected a menu item");
  }
  std::string type = requireField(node, "type", "string").get<std::string>();
  MenuSpec menuSpec;
  if (type == "item" || type == "check") {
    menuSpec.type = type == "item" ? MenuSpec::Type::Item : MenuSpec::Type::Check;
    menuSpec.id = requireField(node, "id", "string").get<std::string>();
    menuSpec.label = requireField(node, "label", "string").get<std::string>();
    menuSpec.accelerator = optionalString(node, "accelerator");
    menuSpec.enabled = optionalBool(node, "enabled").value_or(true);
    if (menuSpec.type == MenuSpec::Type::Check) {
      menuSpec.checked = requireField(node, "checked", "boolean").get<bool>();
    }
  } else if (type == "separator") {
    menuSpec.type = MenuSpec::Type::Separator;
  } else if (type == "predefined") {
    auto which = predefinedFromName(requireField(node, "which", "string").get<std::string>());
    // An unknown predefined name becomes a separator, so the rest of the menu still loads; an
    // unknown type, by contrast, throws.
    menuSpec.type = which ? MenuSpec::Type::Predefined : MenuSpec::Type::Separator;
    if (which) menuSpec.which = *which;
  } else if (type == "submenu") {
    menuSpec.type = MenuSpec::Type::Submenu;
    menuSpec.label = requireField(node, "label", "string").get<std::string>();
    menuSpec.items = parseMenuSpecs(requireField(node, "items", "array"));
    menuSpec.enabled = optionalBool(node, "enabled").value_or(true);
  } else {
    throw MenuSpecError("unknown variant `" + type +
                        "`, expected one of `item`, `check`, `separator`, `predefined`, "
                        "`submenu`");
  }
  return menuSpec;
}

std::vector<MenuSpec> parseMenuSpecs(const json& list) {
  if (!list.is_array()) {
    throw MenuSpecError("invalid type: " + typeName(list) + ", expected a sequence");
  }
  std::vector<MenuSpec> specs;
  // One bad node throws out of the loop, so the caller gets the whole list or nothing.
  for (const json& node : list)
    specs.push_back(parseMenuSpec(node));
  return specs;
}

std::vector<MenuSpec> defaultMenu() {
  using P = MenuSpec::Predefined;
  // Undo, Redo and Select All are plain items with ids, so the GTK menu reports them through
  // MenuHandlers::activated, while Cut, Copy and Paste go to MenuHandlers::editing. Menus with an
  // empty list still get their place in the bar.
  return {
      submenu("File",
              {item("file.new", "New…", "CmdOrCtrl+N"), item("file.open", "Open…", "CmdOrCtrl+O"),
               separator(), item("file.save", "Save", "CmdOrCtrl+S"),
               item("file.saveAs", "Save As…", "CmdOrCtrl+Shift+S"), separator(),
               item("file.exportPdf", "Export PDF…", "CmdOrCtrl+Shift+E"),
               item("file.print", "Print…", "CmdOrCtrl+P")}),
      submenu("Edit", {item("edit.undo", "Undo", "CmdOrCtrl+Z"),
                       item("edit.redo", "Redo", "CmdOrCtrl+Shift+Z"), separator(),
                       predefined(P::Cut), predefined(P::Copy), predefined(P::Paste),
                       item("edit.selectAll", "Select All", "CmdOrCtrl+A")}),
      submenu("View", {}),
      submenu("Insert", {}),
      submenu("Format", {}),
      submenu("Arrange", {}),
      submenu("Page", {}),
      submenu("Help", {item("help.about", "About Brisle DTP")}),
  };
}

// The last part is the key and those before it are modifiers: “CmdOrCtrl+Shift+S” gives control,
// shift and the key name “s”. Modifiers match in any case, while named keys do not: “ctrl+Enter”
// works and “ctrl+enter” is an unknown key.
Accelerator parseAccelerator(const std::string& text) {
  auto fail = [&](const std::string& reason) {
    return MenuSpecError("invalid accelerator “" + text + "”: " + reason);
  };
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    // For “Ctrl++” the first pass finds index 4 and takes “Ctrl”; the second starts at 5 and finds
    // a “+” there, at the last index, so it is kept as the key. In “Ctrl+” the “+” at 4 is last
    // but start is 0, so an empty part follows and ends in “no key”.
    size_t plus = text.find('+', start);
    // A trailing "+" is the key itself ("Ctrl++").
    if (plus == text.size() - 1 && plus == start) plus = std::string::npos;
    parts.push_back(
        text.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  Accelerator accelerator;
  // parts holds at least one entry, even for empty text, so back() below is valid. A repeated
  // modifier sets the same flag again; an empty one, as in “Ctrl++S”, is refused as unknown.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string modifier = parts[i];
    std::transform(modifier.begin(), modifier.end(), modifier.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (modifier == "cmdorctrl" || modifier == "commandorcontrol" || modifier == "ctrl" ||
        modifier == "control" || modifier == "cmdorcontrol") {
      // CmdOrCtrl means Control here, but a bare Cmd means Super.
      accelerator.control = true;
    } else if (modifier == "alt" || modifier == "option") {
      accelerator.alt = true;
    } else if (modifier == "shift") {
      accelerator.shift = true;
    } else if (modifier == "super" || modifier == "meta" || modifier == "cmd" ||
               modifier == "command") {
      accelerator.super = true;
    } else {
      throw fail("unknown modifier “" + parts[i] + "”");
    }
  }
  const std::string& key = parts.back();
  if (key.empty()) throw fail("no key");
  auto name = keyName(key == "+" ? "Plus" : key);
  if (!name) throw fail("unknown key “" + key + "”");
  accelerator.keyName = *name;
  return accelerator;
}

// Checks the text alone, without GTK; the menu builder later looks the resulting key name up in
// GDK.
void validateAccelerators(const std::vector<MenuSpec>& menus) {
  validateTree(menus);
}

// The Edit menu of defaultMenu gives “Edit[edit.undo(CmdOrCtrl+Z) edit.redo(CmdOrCtrl+Shift+Z) -
// Cut Copy Paste edit.selectAll(CmdOrCtrl+A)]” and the empty View menu gives “View[]”. Labels of
// plain and check items and the enabled and checked states are left out.
std::string menuOutline(const std::vector<MenuSpec>& menus) {
  std::string out;
  for (const MenuSpec& menuSpec : menus) {
    if (!out.empty()) out += ' ';
    switch (menuSpec.type) {
      case MenuSpec::Type::Separator:
        out += '-';
        break;
      case MenuSpec::Type::Predefined:
        out += predefinedItem(menuSpec.which).label;
        break;
      case MenuSpec::Type::Submenu:
        out += menuSpec.label + "[" + menuOutline(menuSpec.items) + "]";
        break;
      case MenuSpec::Type::Item:
      case MenuSpec::Type::Check:
        out += menuSpec.id;
        if (menuSpec.accelerator) out += "(" + *menuSpec.accelerator + ")";
        break;
    }
  }
  return out;
}

// The accelerators use the syntax of parseAccelerator and are resolved while the menu is being
// built, so each has to parse.
PredefinedItem predefinedItem(MenuSpec::Predefined which) {
  switch (which) {
    case MenuSpec::Predefined::Cut:
      return {"Cut", "CmdOrCtrl+X"};
    case MenuSpec::Predefined::Copy:
      return {"Copy", "CmdOrCtrl+C"};
    case MenuSpec::Predefined::Paste:
      return {"Paste", "CmdOrCtrl+V"};
    case MenuSpec::Predefined::Undo:
      return {"Undo", "CmdOrCtrl+Z"};
    case MenuSpec::Predefined::Redo:
      return {"Redo", "CmdOrCtrl+Shift+Z"};
    case MenuSpec::Predefined::SelectAll:
      return {"Select All", "CmdOrCtrl+A"};
  }
  // Reached when which holds a value outside the cases above; the accelerator is then null and not
  // an empty string.
  return {"", nullptr};
}

}  // namespace brisle::host
