#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace brisle::host {

// One node of the native menu description the editor sends as JSON (tagged by
// "type"). The native menu is built from these by the window code.
struct MenuSpec {
  enum class Type { Item, Check, Separator, Predefined, Submenu };
  enum class Predefined { Cut, Copy, Paste, Undo, Redo, SelectAll };

  Type type = Type::Separator;
  std::string id;
  std::string label;
  std::optional<std::string> accelerator;
  bool enabled = true;
  bool checked = false;
  Predefined which = Predefined::Cut;
  std::vector<MenuSpec> items;
};

// Raised when a description does not match the schema; the message names the
// offending field.
class MenuSpecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads one node or a list of nodes. A predefined item with an unknown
// `which` is read as a separator.
MenuSpec parseMenuSpec(const nlohmann::json& json);
std::vector<MenuSpec> parseMenuSpecs(const nlohmann::json& json);

// The menu bar installed at start-up, before the editor sends its own.
std::vector<MenuSpec> defaultMenu();

// An accelerator such as "CmdOrCtrl+Shift+S", split into modifiers and the
// toolkit's name for the key ("S" becomes "s", "=" becomes "equal").
struct Accelerator {
  bool control = false;
  bool alt = false;
  bool shift = false;
  bool super = false;
  std::string keyName;
};

// Throws MenuSpecError with the message shown to the editor when the text is
// not a valid accelerator.
Accelerator parseAccelerator(const std::string& text);

// Every accelerator in the tree, checked before anything is built, so that a
// bad one leaves the current menu in place.
void validateAccelerators(const std::vector<MenuSpec>& menus);

// The menus as one line, for the end-to-end checks: each top menu's label
// followed by its items in brackets (ids, "-" for separators, the standard
// items by name, submenus by label with their own brackets).
std::string menuOutline(const std::vector<MenuSpec>& menus);

// The label and the default accelerator of a standard editing item.
struct PredefinedItem {
  const char* label;
  const char* accelerator;
};
PredefinedItem predefinedItem(MenuSpec::Predefined which);

}  // namespace brisle::host
