#pragma once

// The command catalogue and everything that finds a command: key matching,
// key dispatch, the menu bar and the native menu description.
//
// Commands are data. Every built-in command is one CommandRecord in the
// editor's extension registry, registered in a fixed order (the core
// commands, one command per tool, then the application commands), and key
// dispatch, menus and the native menu only look records up by shortcut or
// id. The order is part of the behaviour: a combination that two commands
// share ("Mod+=" is Subscript and Zoom In) belongs to the first that is
// enabled.
//
// Some effects need the platform (file dialogs, printing, the system
// browser) or a dialog the shell draws. Their records still live here, with
// their labels, shortcuts and enablement; the run hands the work to the
// shell through CommandHost, and the command is enabled only while the shell
// says it performs that action or draws that dialog. An effect that nothing
// performs yet is therefore shown disabled instead of doing nothing.
//
// Key dispatch and menu selections share one guard: a menu accelerator and
// the key event behind it arrive together, so the second trigger of the
// same command within MENU_KEY_WINDOW_MS is dropped.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/editor/extension_registry.h"
#include "brisle/model/value.h"

namespace brisle::editor {

class ApplicationState;

inline constexpr double MENU_KEY_WINDOW_MS = 250;
inline constexpr const char* OPEN_RECENT_PREFIX = "file.openRecent:";
inline constexpr const char* CLEAR_RECENT_ID = "file.clearRecent";
inline constexpr const char* NO_RECENT_ID = "file.noRecent";

// ---- Shortcuts

// A key press as the shell's listener saw it: the produced key
// (KeyboardEvent.key), the physical key code (may be empty) and the
// modifiers held.
struct KeyEvent {
  std::string key;
  std::string code;
  bool ctrlKey = false;
  bool metaKey = false;
  bool altKey = false;
  bool shiftKey = false;
};

// "Mod+Shift+Z" → "mod+shift+z": parts trimmed, the key lower-cased, the
// modifiers present in the order mod, ctrl, alt, shift.
std::string normaliseShortcut(std::string_view shortcut);
// The combination of a key event: mod is ⌘ on macOS and Ctrl elsewhere,
// ctrl the Control key on macOS only; " " is "space", "del" is "delete".
std::string eventCombination(const KeyEvent& event, bool isMac);
// The key a physical key code stands for ("KeyA" → "a", "Equal" → "="),
// before Shift or a layout changed it; nothing for other codes.
std::optional<std::string> keyFromCode(std::string_view code);
// "Ctrl+Shift+Z" elsewhere, "⌘⇧Z" on macOS.
std::string displayShortcut(std::string_view shortcut, bool isMac);
// The native menu's accelerator ("CmdOrCtrl+Shift+Z"); nothing for a single
// key that is not a function key.
std::optional<std::string> acceleratorFor(std::string_view shortcut);

// ---- Enablement

// isEnabled, with a predicate that throws counting as disabled.
bool commandEnabled(const CommandRecord& command, const Editor& editor);
// Nothing for a command that is no toggle; a throwing isChecked is false.
std::optional<bool> commandChecked(const CommandRecord& command, const Editor& editor);

struct KeyMatchOptions {
  bool skipDisabled = false;
};

// The command whose shortcut is the event's combination, in registration
// order, skipping commands that do nothing while text is edited: the first
// enabled match, else (unless skipDisabled) the first disabled one. When
// nothing matched, the key the physical code stands for is tried the same
// way.
const CommandRecord* commandForKey(const Editor& editor, const KeyEvent& event, bool isMac,
                                   KeyMatchOptions options = {});

// ---- The shell's part

// What the catalogue asks of the shell. `perform` runs a platform action
// named by a command id ("file.open", "file.print"…) or opens a dialog
// ("dialog:" + dialog id, with the props as argument); `actions` and
// `dialogs` say which of those the shell can do.
struct CommandHost {
  std::function<void(const std::string& action, const model::Value& argument)> perform;
  std::set<std::string, std::less<>> actions;
  std::set<std::string, std::less<>> dialogs;
  // The canvas's own fit (page, or width only); false when there is no
  // canvas, and the fit zooms are computed from the viewport instead.
  std::function<bool(Editor&, bool widthOnly)> fit;
  // The canvas viewport in pixels, for the fit zooms; 0 when unknown.
  double viewportWidth = 0;
  double viewportHeight = 0;

  bool performs(std::string_view action) const { return perform && actions.count(action) > 0; }
  bool draws(std::string_view dialog) const { return perform && dialogs.count(dialog) > 0; }
};

// Registers the whole catalogue on the editor in its fixed order. `host`
// and `app` must outlive the editor's commands; `app` may be null (then the
// commands that show notices or dialogs of the application state are
// disabled).
void registerCatalogue(Editor& editor, std::shared_ptr<CommandHost> host, ApplicationState* app);

// The built-in tools (id, label, key, cursor), in order.
const std::vector<ToolRecord>& builtInTools();

// ---- Menus

struct MenuNode {
  enum class Kind { Command, Separator, Submenu };
  Kind kind = Kind::Separator;
  std::string id;  // Command
  std::string label;
  std::string shortcut;  // the first shortcut in display form, or empty
  std::optional<std::string> accelerator;
  bool enabled = true;
  std::optional<bool> checked;  // toggles only
  std::vector<MenuNode> items;  // Submenu
};

struct TopMenu {
  std::string label;
  std::vector<MenuNode> items;
};

// The menu bar: File, Edit, View, Insert, Format, Arrange, Page, Tools,
// (Plug-ins), Help, with Open Recent built from `recentPaths`. `translate`
// (a "cmd." + id key → message, or nothing) gives command labels in the
// interface language when present.
using LabelTranslator = std::function<std::optional<std::string>(const std::string& key)>;
std::vector<TopMenu> buildMenus(const Editor& editor, bool isMac,
                                const std::vector<std::string>& recentPaths,
                                const LabelTranslator& translate = {});
// The description the host's set_app_menu takes (a list of MenuSpec).
model::Value nativeMenu(const std::vector<TopMenu>& menus);
// The menus as the shell's menu bar draws them.
model::Value menuModelValue(const std::vector<TopMenu>& menus);

// ---- Dispatch

// What surrounds a key press or a menu selection.
struct DispatchContext {
  bool alreadyHandled = false;
  bool composing = false;
  // The focus is in a text input, text area, select or content-editable
  // element outside the canvas.
  bool editableFocus = false;
  bool modalOpen = false;
  bool fileViewOpen = false;
};

enum class KeyOutcome {
  Ignored,         // the event goes on to the browser or the focused field
  LeftToPlatform,  // Cut, Copy, Paste: the clipboard events do the work
  Consumed,        // default prevented; `ran` says whether the command ran
};

struct KeyDispatch {
  KeyOutcome outcome = KeyOutcome::Ignored;
  std::string commandId;
  bool ran = false;
};

// What a menu selection needs of the shell, after the core did its part.
enum class MenuAction {
  None,          // nothing (busy, No recent files, or dropped by the guard)
  Executed,      // the command ran
  OpenRecent,    // open `path` (the shell reads it through the platform)
  ClearRecent,   // clear the recent files and refresh them
  FieldEditing,  // run the browser's own `fieldCommand` on the focused field
  Disabled,      // missing or disabled command
};

struct MenuRun {
  MenuAction action = MenuAction::None;
  std::string path;
  std::string fieldCommand;  // "undo", "redo", "selectAll"
};

class CommandDispatcher {
 public:
  CommandDispatcher(Editor& editor, const ApplicationState* app, bool isMac)
      : editor_(editor), app_(app), isMac_(isMac) {}

  bool isMac() const noexcept { return isMac_; }
  void setMac(bool isMac) noexcept { isMac_ = isMac; }

  // One key press of the window's listener; `nowMs` is the event's time.
  KeyDispatch dispatchKey(const KeyEvent& event, const DispatchContext& context, double nowMs);
  // A selection from the native menu or the menu bar.
  MenuRun runMenuItem(const std::string& id, const DispatchContext& context, double nowMs);

 private:
  enum class Source { Key, Menu };
  // False when the other source triggered the same command just before.
  bool admit(const std::string& id, Source source, double nowMs);

  Editor& editor_;
  const ApplicationState* app_;
  bool isMac_;
  std::string lastId_;
  Source lastSource_ = Source::Key;
  double lastAtMs_ = 0;
  bool hasLast_ = false;
};

}  // namespace brisle::editor
