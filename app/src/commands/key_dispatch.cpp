/*
 * Finds the command that a key press or a menu item stands for and runs it through the editor. A
 * key event first passes the checks on context, is then matched against the registered commands in
 * their order, and is finally admitted and executed. Menu items are named by id and need no
 * matching, but they meet the keys in the admission step. That step remembers the last trigger, so
 * that one press reported both as a key and as a menu item runs its command once. Both sources
 * must therefore go through the same dispatcher, with times from the same clock.
 */
#include "brisle/editor/application_state.h"
#include "brisle/editor/commands.h"
#include "brisle/editor/editor.h"
#include "brisle/editor/text_editing.h"

namespace brisle::editor {

namespace {

// The combination must already be in normalised form, because only the command's own shortcuts are
// normalised here.
bool hasCombination(const CommandRecord& command, const std::string& combination) {
  for (const std::string& shortcut : command.shortcut)
    if (normaliseShortcut(shortcut) == combination) return true;
  return false;
}

// The first enabled command with the combination, else the first disabled
// one unless those are skipped.
const CommandRecord* matchCombination(const Editor& editor, const std::string& combination,
                                      bool skipDisabled) {
  bool editing = isEditingText(editor);
  const CommandRecord* disabled = nullptr;
  for (const auto& command : editor.extensions().commands().entries()) {
    // Skipped before the match, so such a command is not even remembered as the disabled one while
    // text is edited.
    if (editing && command->whileEditingText == false) continue;
    if (!hasCombination(*command, combination)) continue;
    if (commandEnabled(*command, editor)) return command.get();
    // Remembered, but the search goes on: an enabled command further down with the same
    // combination still wins over this one.
    if (!disabled) disabled = command.get();
  }
  return skipDisabled ? nullptr : disabled;
}

bool isFunctionKeyName(const std::string& key) {
  // The length keeps a typed capital "F" apart from "F5" or "F12".
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return false;
  for (std::size_t i = 1; i < key.size(); ++i)
    if (key[i] < '0' || key[i] > '9') return false;
  return true;
}

// A key that types into the text being edited rather than naming a command.
bool isTypingKey(const KeyEvent& event) {
  // Shift is left out on purpose of the modifiers, as it also takes part in plain typing. Keys not
  // ruled out below count as typing, so Enter, Backspace and the arrows go to the text.
  if (event.ctrlKey || event.metaKey || event.altKey) return false;
  return !(isFunctionKeyName(event.key) || event.key == "Escape" || event.key == "PageUp" ||
           event.key == "PageDown");
}

bool isClipboardCommand(const std::string& id) {
  return id == "edit.cut" || id == "edit.copy" || id == "edit.paste";
}

}  // namespace

bool commandEnabled(const CommandRecord& command, const Editor& editor) {
  if (!command.isEnabled) return true;
  // A predicate that throws counts as disabled, so it cannot break off the search through the
  // other commands.
  try {
    return command.isEnabled(editor);
  } catch (...) {
    return false;
  }
}

// Nothing means that the command is no toggle, which differs from a toggle that is off.
std::optional<bool> commandChecked(const CommandRecord& command, const Editor& editor) {
  if (!command.isChecked) return std::nullopt;
  try {
    return command.isChecked(editor);
  } catch (...) {
    return false;
  }
}

const CommandRecord* commandForKey(const Editor& editor, const KeyEvent& event, bool isMac,
                                   KeyMatchOptions options) {
  if (const CommandRecord* found =
          matchCombination(editor, eventCombination(event, isMac), options.skipDisabled))
    return found;
  // Second attempt, by the key's physical position, for layouts whose typed character matches no
  // shortcut, such as a Cyrillic one.
  std::optional<std::string> key = keyFromCode(event.code);
  if (!key) return nullptr;
  KeyEvent physical = event;
  physical.key = *key;
  return matchCombination(editor, eventCombination(physical, isMac), options.skipDisabled);
}

bool CommandDispatcher::admit(const std::string& id, Source source, double nowMs) {
  // An echo is the same command from the other source within the window. A repeated key has the
  // same source and passes, and a clock that ran backwards never makes an echo.
  bool echo = hasLast_ && lastId_ == id && lastSource_ != source &&
              nowMs - lastAtMs_ < MENU_KEY_WINDOW_MS && nowMs >= lastAtMs_;
  if (echo) {
    // The pair is complete; a third trigger is a new one.
    hasLast_ = false;
    return false;
  }
  hasLast_ = true;
  lastId_ = id;
  lastSource_ = source;
  lastAtMs_ = nowMs;
  return true;
}

KeyDispatch CommandDispatcher::dispatchKey(const KeyEvent& event, const DispatchContext& context,
                                           double nowMs) {
  KeyDispatch result;
  if (context.alreadyHandled || context.composing || context.editableFocus || context.modalOpen)
    return result;
  if (context.fileViewOpen && !event.ctrlKey && !event.metaKey && !event.altKey) return result;
  if (isEditingText(editor_) && isTypingKey(event)) return result;

  // Enabled commands for the typed key come first. The second lookup adds the physical key but
  // accepts disabled commands, so a disabled match on the typed key ends it before the physical
  // key is tried.
  const CommandRecord* command =
      matchCombination(editor_, eventCombination(event, isMac_), /*skipDisabled=*/true);
  if (!command) command = commandForKey(editor_, event, isMac_, {.skipDisabled = false});
  if (!command) return result;
  result.commandId = command->id;
  // Returns before admission, so the key leaves no trace there and a menu item for the same
  // command is not dropped as its echo.
  if (isClipboardCommand(command->id)) {
    result.outcome = KeyOutcome::LeftToPlatform;
    return result;
  }
  // Consumed even when the command is disabled or the press is an echo, so that the key does not
  // act elsewhere as well.
  result.outcome = KeyOutcome::Consumed;
  if (admit(command->id, Source::Key, nowMs)) result.ran = editor_.execute(command->id);
  return result;
}

MenuRun CommandDispatcher::runMenuItem(const std::string& id, const DispatchContext& context,
                                       double nowMs) {
  MenuRun run;
  if (app_ && app_->isBusy()) return run;
  // Tests for the prefix at the start of the id; all that follows it is the path.
  if (id.rfind(OPEN_RECENT_PREFIX, 0) == 0) {
    run.action = MenuAction::OpenRecent;
    run.path = id.substr(std::string_view(OPEN_RECENT_PREFIX).size());
    return run;
  }
  if (id == CLEAR_RECENT_ID) {
    run.action = MenuAction::ClearRecent;
    return run;
  }
  if (id == NO_RECENT_ID) return run;
  // With the focus in an editable field these act on the field, not on the publication.
  // "edit.selectAll" is passed on as "selectAll", and admission is not involved.
  if (context.editableFocus && (id == "edit.undo" || id == "edit.redo" || id == "edit.selectAll")) {
    run.action = MenuAction::FieldEditing;
    run.fieldCommand = id.substr(std::string_view("edit.").size());
    return run;
  }
  if (!admit(id, Source::Menu, nowMs)) return run;
  run.action = editor_.execute(id) ? MenuAction::Executed : MenuAction::Disabled;
  return run;
}

}  // namespace brisle::editor
