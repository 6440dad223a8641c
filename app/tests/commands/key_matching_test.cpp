/*
 * Tests how shortcuts are written, derived from key events and matched to commands. The first
 * tests run tables through the string functions. normaliseShortcut and eventCombination must
 * arrive at the same form, lower case with modifiers in the order mod, ctrl, alt, shift, because
 * that is where a shortcut and a key press meet. The KeyMatching fixture then registers a handful
 * of commands in an editor of its own and asks commandForKey which one an event finds.
 */
#include <gtest/gtest.h>

#include "brisle/editor/commands.h"
#include "brisle/editor/editor.h"
#include "brisle/editor/text_editing.h"
#include "brisle/model/draft.h"
#include "brisle/model/insertion.h"
#include "brisle/model/items.h"

namespace brisle::editor {
namespace {

using model::Value;

TEST(Shortcuts, NormaliseWritesModifiersInOneOrderWhateverOrderTheyWereGivenIn) {
  struct Case {
    const char* shortcut;
    const char* normalised;
  };
  // " alt + Mod + g " loses its spaces, becomes lower case and has its modifiers sorted, giving
  // "mod+alt+g". In "Mod++" the last plus is the key itself, so splitting at each plus would lose
  // it.
  const Case cases[] = {
      {"Mod+Shift+Z", "mod+shift+z"},
      {"Shift+Mod+Z", "mod+shift+z"},
      {" alt + Mod + g ", "mod+alt+g"},
      {"Shift+Alt+Ctrl+Mod+K", "mod+ctrl+alt+shift+k"},
      {"Alt+Shift+Mod+ArrowUp", "mod+alt+shift+arrowup"},
      {"Mod++", "mod++"},
      {"PageDown", "pagedown"},
      {"Mod+Shift+=", "mod+shift+="},
  };
  for (const Case& c : cases)
    EXPECT_EQ(normaliseShortcut(c.shortcut), c.normalised) << c.shortcut;
}

TEST(Shortcuts, KeyEventsBecomeCombinationsOnLinuxAndMacOS) {
  struct Case {
    KeyEvent event;
    bool isMac;
    const char* combination;
  };
  // The flags in each event are ctrl, meta, alt, shift. Ctrl becomes mod on Linux but stays ctrl
  // on macOS, where ⌘ is mod. Shift is kept as a modifier while the letter is lowered, so "Z" with
  // Ctrl and Shift reads "mod+shift+z".
  const Case cases[] = {
      {{"Z", "KeyZ", true, false, false, true}, false, "mod+shift+z"},
      {{"z", "KeyZ", false, true, false, false}, false, "z"},  // ⌘ means nothing on Linux
      {{"z", "KeyZ", false, true, false, false}, true, "mod+z"},
      {{"z", "KeyZ", true, false, false, false}, true, "ctrl+z"},
      {{"g", "KeyG", true, true, true, true}, true, "mod+ctrl+alt+shift+g"},
      {{"g", "KeyG", true, false, true, false}, false, "mod+alt+g"},
      {{" ", "Space", true, false, false, true}, false, "mod+shift+space"},
      {{"Del", "", false, false, false, false}, false, "delete"},
      {{"PageUp", "PageUp", false, false, false, false}, false, "pageup"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(eventCombination(c.event, c.isMac), c.combination) << c.combination;
}

TEST(Shortcuts, PhysicalCodesNameTheUnshiftedKey) {
  // Space yields the character itself, as a key event does, and eventCombination is what turns it
  // into the word.
  const std::pair<const char*, const char*> cases[] = {
      {"KeyA", "a"},        {"KeyZ", "z"},         {"Digit0", "0"},    {"Digit9", "9"},
      {"Equal", "="},       {"Minus", "-"},        {"Period", "."},    {"Comma", ","},
      {"BracketLeft", "["}, {"BracketRight", "]"}, {"Slash", "/"},     {"Backslash", "\\"},
      {"Semicolon", ";"},   {"Quote", "'"},        {"Backquote", "`"}, {"Space", " "},
      {"Enter", "enter"},   {"Tab", "tab"},
  };
  for (const auto& [code, key] : cases)
    EXPECT_EQ(keyFromCode(code), std::optional<std::string>(key)) << code;
  // The prefix must be followed by one capital letter or a digit, so a bare "Key" or "Digit" and
  // the lower-case "Keya" give nothing. Neither do codes outside the table such as F1.
  for (const char* code : {"ShiftLeft", "F1", "Key", "Keya", "Digit", ""})
    EXPECT_FALSE(keyFromCode(code).has_value()) << code;
}

TEST(Shortcuts, DisplayAndAcceleratorForms) {
  struct Case {
    const char* shortcut;
    const char* linux;
    const char* mac;
    std::optional<std::string> accelerator;
  };
  // On macOS the modifier signs are joined without a plus. In an accelerator the plus key is
  // written as Plus, since the sign already separates the parts. F5 may stand alone as an
  // accelerator, but a bare V or Delete may not and gives no value.
  const Case cases[] = {
      {"Mod+Shift+Z", "Ctrl+Shift+Z", "⌘⇧Z", "CmdOrCtrl+Shift+Z"},
      {"Mod+=", "Ctrl+=", "⌘=", "CmdOrCtrl+="},
      {"Mod+Alt+ArrowDown", "Ctrl+Alt+ArrowDown", "⌘⌥ArrowDown", "CmdOrCtrl+Alt+ArrowDown"},
      {"Mod+Shift+Space", "Ctrl+Shift+Space", "⌘⇧Space", "CmdOrCtrl+Shift+Space"},
      {"Mod+Enter", "Ctrl+Enter", "⌘Enter", "CmdOrCtrl+Enter"},
      {"Mod++", "Ctrl++", "⌘+", "CmdOrCtrl+Plus"},
      {"Mod+F1", "Ctrl+F1", "⌘F1", "CmdOrCtrl+F1"},
      {"Ctrl+Alt+K", "Alt+K", "⌃⌥K", "Ctrl+Alt+K"},
      {"F5", "F5", "F5", "F5"},
      {"V", "V", "V", std::nullopt},
      {"Delete", "Delete", "Delete", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(displayShortcut(c.shortcut, false), c.linux) << c.shortcut;
    EXPECT_EQ(displayShortcut(c.shortcut, true), c.mac) << c.shortcut;
    EXPECT_EQ(acceleratorFor(c.shortcut), c.accelerator) << c.shortcut;
  }
}

// A few commands sharing shortcuts the way the catalogue's do, over a page
// with one text frame.
class KeyMatching : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string page = editor.activeContainerId();
    editor.apply("Setup", [&](model::Draft& draft) {
      frameId = model::insertTextBoxItem(draft, page, "Text");
    });
    // The order of these calls matters: Subscript and Zoom In share Mod+=, and the earlier one
    // wins when both are enabled. The predicates read textFormats when a key is matched, so a test
    // can flip it after registration.
    add("format.subscript", {"Mod+="}, [this](const Editor&) { return textFormats; });
    add("format.superscript", {"Mod+Shift+="}, [this](const Editor&) { return textFormats; });
    add("format.growFont", {"Mod+Shift+."}, [this](const Editor&) { return textFormats; });
    add("view.zoomIn", {"Mod+="});
    add("edit.redo", {"Mod+Shift+Z", "Mod+Y"});
    // The empty predicate leaves the command enabled, and the false bars it while text is being
    // edited.
    add("edit.delete", {"Delete", "Backspace"}, {}, false);
    add("tool.select", {"V"}, {}, false);
    add("edit.deselect", {"Escape"});
  }

  void add(std::string id, std::vector<std::string> shortcut,
           std::function<bool(const Editor&)> enabled = {},
           std::optional<bool> whileEditing = std::nullopt) {
    CommandRecord record;
    record.id = std::move(id);
    record.shortcut = std::move(shortcut);
    record.isEnabled = std::move(enabled);
    record.whileEditingText = whileEditing;
    // Matching only looks a command up, so the body can stay empty.
    record.run = [](Editor&, const Value&) {};
    editor.extensions().registerCommand(std::move(record));
  }

  // Places a caret at the start of the frame's story, which is what isEditingText recognises.
  void editText() {
    Value frame = model::getItem(editor.doc(), frameId);
    Value start = Value::object({{"para", 0}, {"offset", 0}});
    editor.select(Value::object({{"itemIds", Value::array({Value(frameId)})},
                                 {"text", Value::object({{"storyId", frame["storyId"]},
                                                         {"frameId", frameId},
                                                         {"anchor", start},
                                                         {"focus", start}})}}));
  }

  // No match becomes an empty string, so tables can state it like any other expected id.
  std::string match(const KeyEvent& event, bool isMac, KeyMatchOptions options = {}) {
    const CommandRecord* found = commandForKey(editor, event, isMac, options);
    return found ? found->id : "";
  }

  Editor editor{Services{}};
  std::string frameId;
  bool textFormats = true;
};

// Here shift comes before meta and alt, so the flags are rearranged into the order KeyEvent has.
KeyEvent key(std::string produced, std::string code, bool ctrl = false, bool shift = false,
             bool meta = false, bool alt = false) {
  return KeyEvent{std::move(produced), std::move(code), ctrl, meta, alt, shift};
}

TEST_F(KeyMatching, FindsTheFirstEnabledCommandInRegistrationOrder) {
  struct Case {
    KeyEvent event;
    bool isMac;
    bool textFormats;
    const char* expected;
  };
  // The first two rows send the same event, and only textFormats changes the answer. For
  // Ctrl+Shift with "+", no shortcut has the produced character, but the code Equal names "=", and
  // mod+shift+= leads to Superscript.
  const Case cases[] = {
      {key("=", "Equal", true), false, true, "format.subscript"},
      {key("=", "Equal", true), false, false, "view.zoomIn"},
      {key("=", "Equal", false, false, true), true, false, "view.zoomIn"},
      // Control on macOS is not Mod.
      {key("=", "Equal", true), true, false, ""},
      {key("Z", "KeyZ", true, true), false, true, "edit.redo"},
      {key("y", "KeyY", true), false, true, "edit.redo"},
      {key("Z", "KeyZ", false, true, true), true, true, "edit.redo"},
      // Shift turns "=" into "+" and "." into ">": the physical key finds
      // the command.
      {key("+", "Equal", true, true), false, true, "format.superscript"},
      {key("+", "Equal", false, true, true), true, true, "format.superscript"},
      {key(">", "Period", true, true), false, true, "format.growFont"},
      // A layout whose Z key produces another letter still finds Redo.
      {key("Ö", "KeyZ", true, true), false, true, "edit.redo"},
      {key("Delete", "Delete"), false, true, "edit.delete"},
      {key("v", "KeyV"), false, true, "tool.select"},
      {key("q", "KeyQ", true), false, true, ""},
  };
  for (const Case& c : cases) {
    // Must be set before matching, because the predicates read it during the lookup.
    textFormats = c.textFormats;
    EXPECT_EQ(match(c.event, c.isMac), c.expected) << eventCombination(c.event, c.isMac);
  }
}

TEST_F(KeyMatching, ADisabledMatchIsFoundOnlyWhenNothingEnabledMatchesAndItIsNotSkipped) {
  textFormats = false;
  // The disabled command is still returned, which lets a caller consume the key instead of passing
  // it on.
  EXPECT_EQ(match(key("+", "Equal", true, true), false), "format.superscript");
  EXPECT_EQ(match(key("+", "Equal", true, true), false, {.skipDisabled = true}), "");
  // Subscript is disabled and passed over, so the search goes on to Zoom In, which shares the key.
  EXPECT_EQ(match(key("=", "Equal", true), false, {.skipDisabled = true}), "view.zoomIn");
}

TEST_F(KeyMatching, WhileEditingTextCommandsThatDoNothingThereAreSkipped) {
  editText();
  // Without a caret in place the empty results below would prove nothing.
  ASSERT_TRUE(isEditingText(editor));
  EXPECT_EQ(match(key("v", "KeyV"), false), "");
  EXPECT_EQ(match(key("Delete", "Delete"), false), "");
  EXPECT_EQ(match(key("Backspace", "Backspace"), false), "");
  // Escape has no modifier either, yet it still matches, because its command was not registered
  // with the false that bars the ones above.
  EXPECT_EQ(match(key("Escape", "Escape"), false), "edit.deselect");
  EXPECT_EQ(match(key("=", "Equal", true), false), "format.subscript");
}

TEST_F(KeyMatching, APredicateThatThrowsCountsAsDisabled) {
  // Registered ahead of the fallback, so it would be returned if the exception counted as enabled.
  // An exception that escaped the lookup would fail the test.
  add("broken", {"Mod+Q"}, [](const Editor&) -> bool { throw std::runtime_error("broken"); });
  add("fallback", {"Mod+Q"});
  EXPECT_EQ(match(key("q", "KeyQ", true), false), "fallback");
}

}  // namespace
}  // namespace brisle::editor
