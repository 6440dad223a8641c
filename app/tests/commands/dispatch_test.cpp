/*
 * Tests how key events and menu selections are turned into command runs. The Dispatch fixture adds
 * application state and a dispatcher to the catalogue fixture. Tests pass in an event or menu id
 * with its context and a time in milliseconds, then check the returned outcome as well as the
 * effect on the editor. Since the time is an argument, the gap between two triggers can be tested
 * without waiting.
 */
#include <gtest/gtest.h>

#include "brisle/editor/application_state.h"
#include "brisle/editor/commands.h"
#include "command_fixtures.h"

namespace brisle::editor {
namespace {

using model::Value;
using testing::CatalogueFixture;

// The parameters are not in the order of KeyEvent, whose flags run ctrl, meta, alt, shift. Meta is
// fixed to false here.
KeyEvent key(std::string produced, std::string code, bool ctrl = false, bool shift = false,
             bool alt = false) {
  return KeyEvent{std::move(produced), std::move(code), ctrl, false, alt, shift};
}

// The base is constructed first, so the catalogue is registered before the dispatcher receives the
// editor. The dispatcher also gets the address of app, so app has to stay declared ahead of it.
struct Dispatch : CatalogueFixture {
  Dispatch() : dispatcher(editor, &app, false) {}
  ApplicationState app;
  CommandDispatcher dispatcher;
};

TEST(KeyDispatch, EventsTheWindowMustNotTakeAreIgnored) {
  struct Case {
    const char* name;
    DispatchContext context;
    KeyEvent event;
    bool editing;
  };
  // Each of the first four rows sets a single flag on Ctrl+Z, and the setup edit is there to undo,
  // so only the flag can hold the key back. In the last three a caret is in the text, where these
  // keys belong to typing.
  const Case cases[] = {
      {"already handled", {.alreadyHandled = true}, key("z", "KeyZ", true), false},
      {"composing", {.composing = true}, key("z", "KeyZ", true), false},
      {"editable field", {.editableFocus = true}, key("z", "KeyZ", true), false},
      {"modal dialog", {.modalOpen = true}, key("z", "KeyZ", true), false},
      {"file view without Ctrl", {.fileViewOpen = true}, key("Delete", "Delete"), false},
      {"typing while editing", {}, key("v", "KeyV"), true},
      {"shifted typing while editing", {}, key("V", "KeyV", false, true), true},
      {"Shift+Enter while editing", {}, key("Enter", "Enter", false, true), true},
  };
  for (const Case& c : cases) {
    // A new fixture for each row keeps a command that did run from affecting the next one.
    Dispatch fixture;
    fixture.selectItems({fixture.shapeId});
    if (c.editing) fixture.editFrame();
    KeyDispatch result = fixture.dispatcher.dispatchKey(c.event, c.context, 0);
    EXPECT_EQ(result.outcome, KeyOutcome::Ignored) << c.name;
    EXPECT_FALSE(result.ran) << c.name;
    EXPECT_EQ(fixture.editor.tool(), "select") << c.name;
  }
}

TEST(KeyDispatch, KeysRunTheirCommandsAndConsumeDisabledOnes) {
  Dispatch fixture;
  fixture.selectItems({fixture.shapeId});
  KeyDispatch duplicate = fixture.dispatcher.dispatchKey(key("d", "KeyD", true), {}, 0);
  EXPECT_EQ(duplicate.outcome, KeyOutcome::Consumed);
  EXPECT_EQ(duplicate.commandId, "edit.duplicate");
  EXPECT_TRUE(duplicate.ran);
  // Zoom In, since Subscript is not enabled for a shape.
  EXPECT_EQ(fixture.dispatcher.dispatchKey(key("=", "Equal", true), {}, 1000).commandId,
            "view.zoomIn");
  EXPECT_DOUBLE_EQ(fixture.editor.view()["zoom"].asNumber(), 1.25);
  // Shift makes "+": Superscript is found through the physical key; it is
  // disabled here, so the key is consumed and nothing runs.
  KeyDispatch superscript = fixture.dispatcher.dispatchKey(key("+", "Equal", true, true), {}, 2000);
  EXPECT_EQ(superscript.commandId, "format.superscript");
  EXPECT_EQ(superscript.outcome, KeyOutcome::Consumed);
  EXPECT_FALSE(superscript.ran);
  // Ctrl+Alt in the File view still reaches commands.
  KeyDispatch fit = fixture.dispatcher.dispatchKey(key("0", "Digit0", true, false, true),
                                                   {.fileViewOpen = true}, 3000);
  EXPECT_EQ(fit.commandId, "view.fitWidth");
  EXPECT_TRUE(fit.ran);
}

TEST(KeyDispatch, ClipboardKeysAreLeftToTheClipboardEvents) {
  Dispatch fixture;
  // Declares the clipboard actions so that the shell could perform them. That performed stays
  // empty then shows that the key events did not run them.
  fixture.host->actions = {"edit.copy", "edit.cut", "edit.paste"};
  fixture.selectItems({fixture.shapeId});
  for (const char* letter : {"c", "x", "v"}) {
    // Builds the physical code from the letter: "c" minus 'a' plus 'A' is 'C', giving "KeyC".
    KeyDispatch result = fixture.dispatcher.dispatchKey(
        key(letter, std::string("Key") + static_cast<char>(letter[0] - 'a' + 'A'), true), {}, 0);
    EXPECT_EQ(result.outcome, KeyOutcome::LeftToPlatform) << letter;
  }
  EXPECT_TRUE(fixture.performed.empty());
}

TEST(KeyDispatch, AMenuAcceleratorAndItsKeyEventRunTheCommandOnce) {
  struct Case {
    bool keyFirst;
    double gapMs;
    int runs;
  };
  // Gaps of 40 and 249 ms count as one trigger, in which the second arrival is dropped, while 260
  // and 400 ms count as two. The order of key and menu makes no difference.
  const Case cases[] = {
      {true, 40, 1}, {false, 40, 1}, {true, 249, 1}, {true, 260, 2}, {false, 400, 2}};
  for (const Case& c : cases) {
    // Both the zoom and what the dispatcher remembers of the last trigger must start afresh.
    Dispatch fixture;
    double start = 10000;
    auto byKey = [&](double at) {
      fixture.dispatcher.dispatchKey(key("=", "Equal", true), {}, at);
    };
    auto byMenu = [&](double at) { fixture.dispatcher.runMenuItem("view.zoomIn", {}, at); };
    if (c.keyFirst) {
      byKey(start);
      byMenu(start + c.gapMs);
    } else {
      byMenu(start);
      byKey(start + c.gapMs);
    }
    // The zoom serves as a counter, since each run climbs one step: 1.25 after one run and 1.5
    // after two.
    double expected = c.runs == 1 ? 1.25 : 1.5;
    EXPECT_DOUBLE_EQ(fixture.editor.view()["zoom"].asNumber(), expected)
        << c.keyFirst << " " << c.gapMs;
  }
  // Two menu selections are two triggers.
  Dispatch fixture;
  // These are only 10 ms apart but come from the same source, so both must run.
  fixture.dispatcher.runMenuItem("view.zoomIn", {}, 0);
  fixture.dispatcher.runMenuItem("view.zoomIn", {}, 10);
  EXPECT_DOUBLE_EQ(fixture.editor.view()["zoom"].asNumber(), 1.5);
}

TEST(MenuSelection, RecentFilesFieldsAndBusyState) {
  Dispatch fixture;
  // Only the first colon separates the command from the path. The second belongs to the file name
  // and has to survive.
  MenuRun recent = fixture.dispatcher.runMenuItem("file.openRecent:/tmp/a:b.bdtp", {}, 0);
  EXPECT_EQ(recent.action, MenuAction::OpenRecent);
  EXPECT_EQ(recent.path, "/tmp/a:b.bdtp");
  EXPECT_EQ(fixture.dispatcher.runMenuItem("file.clearRecent", {}, 0).action,
            MenuAction::ClearRecent);
  EXPECT_EQ(fixture.dispatcher.runMenuItem("file.noRecent", {}, 0).action, MenuAction::None);

  // Puts a delete on top of the setup step, so that the label checked at the end can tell how many
  // undos took place.
  fixture.selectItems({fixture.shapeId});
  fixture.editor.execute("edit.delete");
  ASSERT_TRUE(fixture.editor.history().canUndo());
  // With a field in focus, the caller is told which editing command to give the field, and the
  // document's history is left alone.
  MenuRun field = fixture.dispatcher.runMenuItem("edit.undo", {.editableFocus = true}, 0);
  EXPECT_EQ(field.action, MenuAction::FieldEditing);
  EXPECT_EQ(field.fieldCommand, "undo");
  EXPECT_TRUE(fixture.editor.history().canUndo());

  // Any menu command is refused while the busy text is set, and setting it to null lifts that.
  fixture.app.set("busy", "Importing “a.pub”…");
  EXPECT_EQ(fixture.dispatcher.runMenuItem("edit.undo", {}, 0).action, MenuAction::None);
  fixture.app.set("busy", nullptr);
  EXPECT_EQ(fixture.dispatcher.runMenuItem("edit.undo", {}, 0).action, MenuAction::Executed);
  // One step was undone in all. Had the field or busy case also undone one, "Setup" would no
  // longer be on top.
  EXPECT_EQ(fixture.editor.history().undoLabel(), std::optional<std::string>("Setup"));
  // A known command that cannot run now is reported as Disabled, apart from None.
  EXPECT_EQ(fixture.dispatcher.runMenuItem("format.bold", {}, 1000).action, MenuAction::Disabled);
}

}  // namespace
}  // namespace brisle::editor
