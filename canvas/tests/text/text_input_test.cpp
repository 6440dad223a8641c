/*
 * Checks typing, keys, input-method composition, clicks, the caret and frame linking on a canvas
 * with a real editor behind it. The fixture opens a publication, sets the canvas to zoom 1 and
 * feeds it events; the tests then read the story, the text selection and the undo history back
 * from the editor. Text must be opened for editing with beginTextEdit or beginCellEdit before a
 * test types. Events sent through the fixture carry a running clock, because presses close
 * together count as double and triple clicks.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "brisle/canvas/canvas_controller.h"
#include "brisle/canvas/text_canvas.h"
#include "brisle/editor/editor.h"
#include "brisle/editor/text_editing.h"
#include "brisle/render/overlays.h"
#include "editing_fixtures.h"

namespace brisle::canvas {
namespace {

using editor::testing::Fixture;
using editor::testing::textOf;
using model::Point;
using model::TextPosition;
using model::Value;

// The fields run shift, alt, ctrl, meta.
constexpr Modifiers SHIFT{true, false, false, false};
constexpr Modifiers CTRL{false, false, true, false};

// A canvas of 1000 × 900 px at zoom 1 over an editor with real fonts.
class TextCanvasTest : public ::testing::Test {
 protected:
  void openDocument(const Value& doc) {
    editor = editor::testing::makeEditor(doc);
    canvas = std::make_unique<CanvasController>(*editor);
    canvas->measure(1000, 900, 1);
    canvas->zoomTo(1);
    text = textCanvasOf(*canvas);
  }
  void open(const std::string& story) {
    openDocument(editor::testing::publication(Fixture{story}));
  }

  void send(CanvasEvent event) {
    // Ten milliseconds between events keep a click series together; tests add 1000 to begin a new
    // one.
    time += 10;
    event.timeMs = time;
    canvas->handleEvent(event);
  }
  void key(std::string name, Modifiers mods = {}) {
    CanvasEvent event;
    event.kind = EventKind::KeyDown;
    event.key = std::move(name);
    event.modifiers = mods;
    send(event);
  }
  void input(std::string value, std::string inputType = "insertText") {
    CanvasEvent event;
    event.kind = EventKind::TextInput;
    event.text = std::move(value);
    event.inputType = std::move(inputType);
    send(event);
  }
  void compose(EventKind kind, std::string data = "") {
    CanvasEvent event;
    event.kind = kind;
    event.text = std::move(data);
    send(event);
  }
  // Sends a press with the button down and a release with none, at the same point. The page point
  // is converted again on each round, so a view that scrolled after one click is followed by the
  // next.
  void click(Point page, int times = 1, Modifiers mods = {}) {
    for (int i = 0; i < times; ++i) {
      CanvasEvent event;
      event.kind = EventKind::PointerDown;
      event.screen = canvas->toScreen(page);
      event.buttons = 1;
      event.modifiers = mods;
      send(event);
      event.kind = EventKind::PointerUp;
      event.buttons = 0;
      send(event);
    }
  }
  // Reads the current text selection directly, so text must be open for editing when this or
  // anchor() is called.
  TextPosition focus() const { return editor::textSelection(*editor)->focus; }
  TextPosition anchor() const { return editor::textSelection(*editor)->anchor; }

  std::unique_ptr<editor::Editor> editor;
  // Declared after the editor it is built on: members are destroyed in reverse order, so the
  // canvas goes first.
  std::unique_ptr<CanvasController> canvas;
  TextCanvas* text = nullptr;
  double time = 1000;
};

TEST_F(TextCanvasTest, TypingEnterAndDeletingGoThroughTheHiddenInput) {
  open("");
  ASSERT_NE(text, nullptr);
  editor::beginTextEdit(*editor, "text_a");
  input("Hello world");
  key("Enter");
  // The CR LF pair becomes one paragraph break, while Shift+Enter below puts the line separator
  // U+2028 inside the paragraph.
  input("second\r\nthird");
  key("Enter", SHIFT);
  input("x");
  EXPECT_EQ(textOf(*editor), "Hello world\nsecond\nthird\u2028x");
  key("Backspace", CTRL);
  key("Backspace");
  EXPECT_EQ(textOf(*editor), "Hello world\nsecond\nthird");
  // Two undos take back seven edits, so typing and deleting are joined into runs and not kept as
  // one step per event.
  editor->undo();
  editor->undo();
  EXPECT_EQ(textOf(*editor), "");
}

struct KeyCase {
  const char* name;
  std::string key;
  Modifiers mods;
  // False means the key is left to others; text and caret then stay as they were.
  bool handled;
  std::string text;  // after the key, from "one two" with the caret after "one"
  TextPosition focus;
};

// Offsets count from the paragraph's start. From 3, Ctrl+ArrowRight goes to 7, the end of "two",
// and not to its start at 4; Ctrl+Delete likewise takes the blank together with the word.
const KeyCase KEY_CASES[] = {
    {"ArrowRight", "ArrowRight", {}, true, "one two", {0, 4}},
    {"CtrlArrowRightGoesByWord", "ArrowRight", CTRL, true, "one two", {0, 7}},
    {"MetaArrowIsNotHandledElsewhere",
     "ArrowRight",
     {false, false, false, true},
     false,
     "one two",
     {0, 3}},
    {"HomeGoesToLineStart", "Home", {}, true, "one two", {0, 0}},
    {"CtrlEndGoesToStoryEnd", "End", CTRL, true, "one two", {0, 7}},
    {"ShiftHomeExtends", "Home", SHIFT, true, "one two", {0, 0}},
    {"DeleteRemovesTheNextCharacter", "Delete", {}, true, "onetwo", {0, 3}},
    {"CtrlDeleteRemovesTheNextWord", "Delete", CTRL, true, "one", {0, 3}},
    {"TabInsertsATab", "Tab", {}, true, "one\t two", {0, 4}},
    {"ShiftTabIsSwallowed", "Tab", SHIFT, true, "one two", {0, 3}},
    {"CtrlEnterIsLeftToCommands", "Enter", CTRL, false, "one two", {0, 3}},
    {"PageDownIsNotHandled", "PageDown", {}, false, "one two", {0, 3}},
    {"ProcessKeyBelongsToTheInputMethod", "Process", {}, false, "one two", {0, 3}},
};

// WithParamInterface adds only the parameter, because TextCanvasTest already brings in the
// GoogleTest base class.
class TextKeys : public TextCanvasTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TextKeys, FollowTheKeyTable) {
  const KeyCase& c = GetParam();
  open("one two");
  editor::beginTextEdit(*editor, "text_a", TextPosition{0, 3});
  CanvasEvent event;
  event.kind = EventKind::KeyDown;
  event.key = c.key;
  event.modifiers = c.mods;
  // Sent to the text canvas itself, since the test needs its answer whether the key was handled.
  EXPECT_EQ(text->handleEvent(event), c.handled);
  EXPECT_EQ(textOf(*editor), c.text);
  EXPECT_EQ(focus(), c.focus);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextKeys, ::testing::ValuesIn(KEY_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextCanvasTest, EscapeEndsEditingAndKeepsTheFrameSelected) {
  open("abc");
  editor::beginTextEdit(*editor, "text_a");
  key("Escape");
  EXPECT_FALSE(editor::isEditingText(*editor));
  EXPECT_EQ(editor->selection()["itemIds"], Value::array({Value("text_a")}));
}

TEST_F(TextCanvasTest, ACompositionIsPreviewedAndCommittedAsOneStep) {
  open("ab");
  editor::beginTextEdit(*editor, "text_a", TextPosition{0, 1});
  compose(EventKind::CompositionStart);
  compose(EventKind::CompositionUpdate, "に");
  // Each update replaces the preview before it, so "に" is gone. The preview is already part of the
  // story's text but not of the history.
  compose(EventKind::CompositionUpdate, "日本");
  EXPECT_EQ(textOf(*editor), "a日本b");
  EXPECT_FALSE(editor->history().canUndo());
  key("Process");
  EXPECT_EQ(textOf(*editor), "a日本b");
  compose(EventKind::CompositionEnd, "日本");
  // The committed text comes again in two input events. Both must be swallowed, or the story would
  // read "a日本日本日本b".
  input("日本", "insertFromComposition");
  input("日本");
  EXPECT_EQ(textOf(*editor), "a日本b");
  EXPECT_EQ(focus(), (TextPosition{0, 3}));
  ASSERT_EQ(editor->history().undoStack().size(), 1u);
  editor->undo();
  EXPECT_EQ(textOf(*editor), "ab");
}

TEST_F(TextCanvasTest, ACompositionOverAnUndoneEditIsAbandoned) {
  open("ab");
  editor::beginTextEdit(*editor, "text_a", TextPosition{0, 2});
  input("c");
  compose(EventKind::CompositionStart);
  compose(EventKind::CompositionUpdate, "か");
  // The undo takes back the "c" and the preview with it. The position the composition was working
  // on is gone then, so its later update and its end must insert nothing.
  editor->undo();
  compose(EventKind::CompositionUpdate, "かな");
  compose(EventKind::CompositionEnd, "かな");
  EXPECT_EQ(textOf(*editor), "ab");
}

TEST_F(TextCanvasTest, ClicksPlaceTheCaretSelectWordsAndParagraphs) {
  open("alpha beta gamma\nsecond line");
  editor::beginTextEdit(*editor, "text_a");
  // The frame's text starts 4 pt inside its box at (36, 36).
  const Point inBeta{36 + 4 + 40, 36 + 4 + 6};
  click(inBeta);
  const TextPosition placed = focus();
  EXPECT_EQ(placed.para, 0u);
  // "beta" covers offsets 6 … 10. The check allows that whole range because the exact place
  // depends on the font's widths.
  EXPECT_GT(placed.offset, 5u);
  EXPECT_LT(placed.offset, 11u);
  time += 1000;
  click(inBeta, 2);
  EXPECT_EQ(editor::textSelection(*editor)->range().start, (TextPosition{0, 6}));
  EXPECT_EQ(editor::textSelection(*editor)->range().end, (TextPosition{0, 10}));
  time += 1000;
  click(inBeta, 3);
  EXPECT_EQ(anchor(), (TextPosition{0, 0}));
  EXPECT_EQ(focus(), (TextPosition{0, 16}));
  time += 1000;
  click({36 + 4 + 1, 36 + 4 + 6});
  // Shift keeps the anchor at the paragraph's start and moves only the focus, to the very place
  // the single click gave.
  click(inBeta, 1, SHIFT);
  EXPECT_EQ(anchor(), (TextPosition{0, 0}));
  EXPECT_EQ(focus(), placed);
}

TEST_F(TextCanvasTest, TheCaretIsDrawnBlinksAndPlacesTheInput) {
  open("abc");
  editor::beginTextEdit(*editor, "text_a", TextPosition{0, 1});
  key("ArrowRight");
  render::OverlayList overlay;
  canvas->drawOverlay(overlay);
  EXPECT_TRUE(text->caretVisible());
  std::optional<InputPlacement> placement = text->inputPlacement();
  ASSERT_TRUE(placement.has_value());
  const Point caretTop = canvas->toScreen({36 + 4, 36 + 4});
  EXPECT_GT(placement->left, caretTop.x);
  EXPECT_NEAR(placement->top, caretTop.y, 4);
  EXPECT_GE(placement->height, 8);
  EXPECT_EQ(placement->fontSize, std::round(0.8 * placement->height));
  // A millisecond past the blink interval, counted from the last event, the caret goes out and
  // tick reports a change. One more millisecond changes nothing, so the second call returns false.
  EXPECT_TRUE(text->tick(time + CARET_BLINK_MS + 1));
  EXPECT_FALSE(text->caretVisible());
  EXPECT_FALSE(text->tick(time + CARET_BLINK_MS + 2));
}

TEST_F(TextCanvasTest, TabWalksTheCellsOfATable) {
  openDocument(editor::testing::publicationWithTable());
  // Row 0 is one merged cell; then (1, 0) and (1, 1).
  editor::beginCellEdit(*editor, "table_t", 0, 0);
  key("Tab");
  EXPECT_EQ(editor::textSelection(*editor)->storyId, "story_c10");
  EXPECT_EQ(focus(), (TextPosition{0, 1}));
  key("Tab");
  EXPECT_EQ(editor::textSelection(*editor)->storyId, "story_c11");
  // Tab in the last cell stays there, as Shift+Tab does in the first cell below.
  key("Tab");
  EXPECT_EQ(editor::textSelection(*editor)->storyId, "story_c11");
  key("Tab", SHIFT);
  key("Tab", SHIFT);
  EXPECT_EQ(editor::textSelection(*editor)->storyId, "story_c00");
  key("Tab", SHIFT);
  EXPECT_EQ(editor::textSelection(*editor)->storyId, "story_c00");
  input("x");
  // Arriving in a cell selects its text, which typing replaces.
  EXPECT_EQ(textOf(*editor, "story_c00"), "x");
}

TEST_F(TextCanvasTest, TheOverflowPortLinksAnotherFrameAndTheTextContinues) {
  std::string story;
  // Twenty lines are more than the 60 pt high frame holds, so text_a overflows and has a port to
  // press.
  for (int i = 0; i < 20; ++i)
    story += (i ? "\n" : "") + std::string("line ") + std::to_string(i);
  Value doc = editor::testing::publication(Fixture{story, {{"text_a", 36, 36, 200, 60}}});
  Value other = editor::testing::publication(Fixture{"", {{"text_b", 300, 36, 200, 700}}});
  // The second frame is taken from a publication of its own and tied to story_b in both
  // directions: storyId on the frame here, frameIds in the story below.
  const Value frame = other["pages"][0]["items"][0].with("storyId", "story_b");
  doc =
      model::setIn(doc, {"pages", std::size_t{0}, "items"}, doc["pages"][0]["items"].pushed(frame));
  doc = doc.with("stories", doc["stories"].with(
                                "story_b", editor::testing::storyFromText("story_b", "")
                                               .with("frameIds", Value::array({Value("text_b")}))));
  openDocument(doc);
  std::vector<std::string> refused;
  text->setLinkCallbacks({[&](const std::string& message) { refused.push_back(message); }, {}});
  editor->select(Value::object({{"itemIds", Value::array({Value("text_a")})}}));
  // The overflow marker straddles the frame's bottom-right corner.
  const Point corner = canvas->toScreen({236, 96});
  CanvasEvent press;
  press.kind = EventKind::PointerDown;
  press.buttons = 1;
  press.screen = {corner.x - 3, corner.y};
  send(press);
  // Link mode begins on the press; no release has been sent yet.
  EXPECT_EQ(editor->pendingLink()["fromFrameId"].asString(), "text_a");
  // The source itself leaves link mode; then the same again onto text_b.
  click({100, 60});
  EXPECT_TRUE(editor->pendingLink().isNull());
  editor->select(Value::object({{"itemIds", Value::array({Value("text_a")})}}));
  time += 1000;
  send(press);
  click({400, 100});
  EXPECT_TRUE(editor->pendingLink().isNull());
  EXPECT_TRUE(refused.empty());
  // text_b now follows text_a in the frame list of story_a, so the lines that did not fit run on
  // in it and the overflow ends.
  EXPECT_EQ(editor->doc()["stories"]["story_a"]["frameIds"],
            Value::array({Value("text_a"), Value("text_b")}));
  EXPECT_EQ(editor->history().undoLabel().value_or(""), "Link text boxes");
  const typeset::FrameLayout* second = typeset::getFrameLayout(editor->layout(), "text_b");
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->lines.empty());
  EXPECT_FALSE(editor->layout().stories.at("story_a").overflow);
}

}  // namespace
}  // namespace brisle::canvas
