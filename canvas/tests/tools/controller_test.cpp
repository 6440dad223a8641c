/*
 * Runs the canvas controller over a real editor and checks selecting, moving, resizing, rotating,
 * inserting, guides, panning and zooming. Tests give page points; the fixture turns them into
 * screen events, the controller turns those into editor changes, and the results are read back
 * from the document, the selection and the undo history. Snap distances count in screen pixels, so
 * the fixture opens at zoom 1, where a pixel is a point. The clock moves only when a test or a
 * helper moves it.
 */
#include "brisle/canvas/canvas_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../canvas_fixtures.h"
#include "brisle/editor/editor.h"
#include "brisle/editor/item_selection.h"
#include "brisle/model/items.h"
#include "brisle/render/overlays.h"

namespace brisle::canvas {
namespace {

using model::Point;
using model::Value;
using testing::box;
using testing::letterDocument;
using testing::line;
using testing::withItems;

// A canvas of 1000 × 900 px over a real editor, driven with page points.
class CanvasTest : public ::testing::Test {
 protected:
  void open(std::vector<Value> items, Value guides = Value::array()) {
    Value doc = withItems(letterDocument(), std::move(items));
    doc = doc.with("pages", doc["pages"].withElement(0, doc["pages"][0].with("guides", guides)));
    editor = std::make_unique<editor::Editor>(editor::Services{}, doc);
    canvas = std::make_unique<CanvasController>(*editor);
    canvas->measure(1000, 900, 1);
    canvas->zoomTo(1);
    time += 1000;
  }

  // The page point is converted with the view as it stands now, so an event built before a zoom or
  // a scroll no longer aims at the same place. Moves carry a pressed button too; only a release
  // has none.
  CanvasEvent at(EventKind kind, Point page, Modifiers mods = {}) {
    CanvasEvent event;
    event.kind = kind;
    event.screen = canvas->toScreen(page);
    event.modifiers = mods;
    event.buttons = kind == EventKind::PointerUp ? 0 : 1;
    event.timeMs = time;
    return event;
  }
  void press(Point page, Modifiers mods = {}) { send(at(EventKind::PointerDown, page, mods)); }
  void move(Point page, Modifiers mods = {}) { send(at(EventKind::PointerMove, page, mods)); }
  void release(Point page, Modifiers mods = {}) { send(at(EventKind::PointerUp, page, mods)); }
  // The fourth step already lies on the end point, so the release adds no movement. The clock then
  // jumps a second, so that the next press starts a new click.
  void drag(Point from, Point to, Modifiers mods = {}) {
    press(from, mods);
    // In steps, as a pointer travels.
    for (int i = 1; i <= 4; ++i)
      move({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4}, mods);
    release(to, mods);
    time += 1000;
  }
  void key(std::string name, Modifiers mods = {}) {
    CanvasEvent event;
    event.kind = EventKind::KeyDown;
    event.key = std::move(name);
    event.modifiers = mods;
    send(event);
  }
  void send(const CanvasEvent& event) { canvas->handleEvent(event); }
  void select(std::vector<std::string> ids) { editor::selectItems(*editor, ids); }

  Value item(std::string_view id) const { return model::getItem(editor->doc(), id); }
  model::Rect boxOf(std::string_view id) const { return model::itemBox(item(id)); }
  std::vector<std::string> selected() const { return editor::selectedItemIds(*editor); }
  std::size_t itemCount() const { return editor->doc()["pages"][0]["items"].size(); }

  std::unique_ptr<editor::Editor> editor;
  // Declared after the editor it is built on, and so destroyed before it.
  std::unique_ptr<CanvasController> canvas;
  double time = 0;
};

constexpr Modifiers SHIFT{true, false, false, false};
constexpr Modifiers ALT{false, true, false, false};

TEST_F(CanvasTest, ClickSelectsAndDragMovesAsOneUndoableStep) {
  open({box("a", {100, 100, 50, 50})});
  Value before = editor->doc();
  press({120, 120});
  release({120, 120});
  EXPECT_EQ(selected(), std::vector<std::string>{"a"});
  // The drag is (60.4, 20.2); with no snap target within 6 px the fractions survive.
  drag({120, 120}, {180.4, 140.2});
  EXPECT_NEAR(boxOf("a").x, 160.4, 1e-9);
  EXPECT_NEAR(boxOf("a").y, 120.2, 1e-9);
  EXPECT_EQ(editor->history().undoLabel(), "Move");
  editor->undo();
  EXPECT_EQ(editor->doc()["pages"], before["pages"]);
}

TEST_F(CanvasTest, MovingSnapsToAnotherItemsEdgeWithinSixPixelsOnly) {
  // b is wider than a, so only their left edges can meet.
  open({box("a", {100, 100, 50, 50}), box("b", {300, 300, 60, 40})});
  select({"b"});
  // b's left edge to 105: 5 pt (px at zoom 1) from a's left edge → snaps.
  drag({310, 310}, {115, 410});
  EXPECT_NEAR(boxOf("b").x, 100, 1e-9);
  // 7 px away it stays where it was dropped.
  drag({110, 410}, {117, 510});
  EXPECT_NEAR(boxOf("b").x, 107, 1e-9);
  // At zoom 2 the same 6 px are 3 pt: 3.5 pt stays, 2.9 pt snaps.
  canvas->zoomTo(2);
  drag({110, 510}, {106.5, 610});
  EXPECT_NEAR(boxOf("b").x, 103.5, 1e-9);
  // From 103.5 the left edge would come to 100.6, and 0.6 pt is within the 3 pt reach.
  drag({110, 610}, {107.1, 710});
  EXPECT_NEAR(boxOf("b").x, 100, 1e-9);
}

TEST_F(CanvasTest, MovingShowsSnapLinesAndPaintsThroughOverrides) {
  open({box("a", {100, 100, 50, 50}), box("b", {300, 300, 60, 40})});
  select({"b"});
  // Marked as painted first, so that a dirty layer further down comes from the drag.
  canvas->markPageLayerPainted(canvas->pageLayerKey());
  press({310, 310});
  move({200, 310});
  // The left edge of b comes to 103, 3 px from that of a at 100.
  move({113, 410});
  ASSERT_FALSE(canvas->snapLines().empty());
  EXPECT_EQ(canvas->snapLines()[0].pos, 100);
  // The publication is untouched until the drop; the page layer repaints
  // with the moved item.
  EXPECT_EQ(boxOf("b").x, 300);
  EXPECT_TRUE(canvas->pageLayerDirty());
  key("Escape");
  EXPECT_EQ(boxOf("b").x, 300);
  EXPECT_TRUE(canvas->snapLines().empty());
}

TEST_F(CanvasTest, ShiftMovesAlongTheLargerComponentOnly) {
  open({box("a", {100, 100, 50, 50})});
  select({"a"});
  drag({120, 120}, {220, 140}, SHIFT);
  EXPECT_NEAR(boxOf("a").x, 200, 1e-9);
  EXPECT_NEAR(boxOf("a").y, 100, 1e-9);
}

TEST_F(CanvasTest, AltDragDuplicatesAndReleasingAltFirstMoves) {
  open({box("a", {100, 100, 50, 50})});
  select({"a"});
  // The copy lands at 100 + 250 = 350 and is selected in place of the original. Its id is new, so
  // it is read from the selection.
  drag({120, 120}, {370, 120}, ALT);
  ASSERT_EQ(itemCount(), 2u);
  EXPECT_EQ(boxOf("a").x, 100);
  ASSERT_EQ(selected().size(), 1u);
  EXPECT_NE(selected()[0], "a");
  EXPECT_NEAR(boxOf(selected()[0]).x, 350, 1e-9);
  EXPECT_EQ(editor->history().undoLabel(), "Duplicate");

  select({"a"});
  press({120, 120}, ALT);
  move({200, 200}, ALT);
  move({220, 220});  // Alt released during the drag
  // Alt is up when the drag ends, so a itself moves by 100 and the count stays at the two items
  // left from above.
  release({220, 220});
  EXPECT_EQ(itemCount(), 2u);
  EXPECT_NEAR(boxOf("a").x, 200, 1e-9);
}

TEST_F(CanvasTest, ModifierClicksAndTheMarquee) {
  open({box("a", {100, 100, 50, 50}), box("b", {300, 100, 50, 50}),
        box("locked", {200, 300, 50, 50}).with("locked", true)});
  press({120, 120});
  release({120, 120});
  // A second between the clicks keeps them from counting as a double click.
  time += 1000;
  press({320, 120}, SHIFT);
  release({320, 120}, SHIFT);
  EXPECT_EQ(selected(), (std::vector<std::string>{"a", "b"}));
  time += 1000;
  press({320, 120}, SHIFT);
  release({320, 120}, SHIFT);
  EXPECT_EQ(selected(), std::vector<std::string>{"a"});
  // The marquee from empty space: overlapping unlocked items only.
  drag({80, 80}, {400, 400});
  // The marquee covers the locked box as well, yet that one is not picked.
  EXPECT_EQ(selected(), (std::vector<std::string>{"a", "b"}));
  // A click on empty space clears.
  press({500, 600});
  release({500, 600});
  EXPECT_TRUE(selected().empty());
}

TEST_F(CanvasTest, AMarqueeHeldNearAnEdgeScrollsEachFrame) {
  open({box("a", {100, 100, 50, 50})});
  const double inset = canvas->viewport().inset;
  press({80, 80});
  move({200, 200});
  EXPECT_EQ(canvas->gestureKind(), GestureKind::Marquee);
  EXPECT_FALSE(canvas->autoscrolling());
  // 4 px from the right edge and 10 px inside the top ruler band's line:
  // 0.4 × 20 px to the right, 0.4 × 14 px up.
  CanvasEvent nearEdge = at(EventKind::PointerMove, {200, 200});
  nearEdge.screen = {1000 - 4, inset + 10};
  send(nearEdge);
  ASSERT_TRUE(canvas->autoscrolling());
  // The edge zone is 24 px deep. The pointer is 24 − 4 = 20 px and 24 − 10 = 14 px into it, and
  // 0.4 of that gives 8 and 5.6 px a frame.
  EXPECT_NEAR(canvas->autoscrollStep().x, 8, 1e-9);
  EXPECT_NEAR(canvas->autoscrollStep().y, -5.6, 1e-9);
  const double before = canvas->viewport().scrollX;
  const Point cornerBefore = canvas->toPage(nearEdge.screen);
  CanvasEvent frame;
  frame.kind = EventKind::Frame;
  frame.timeMs = time;
  send(frame);
  // The pointer rests while frame events alone scroll the view, 8 px each, so two make 16.
  send(frame);
  // The view moved and the marquee follows it: the same screen point is
  // now further right on the page.
  EXPECT_NEAR(canvas->viewport().scrollX - before, 16, 1e-9);
  EXPECT_GT(canvas->toPage(nearEdge.screen).x, cornerBefore.x);
  // Back in the middle the scrolling stops; frames then change nothing.
  move({300, 300});
  EXPECT_FALSE(canvas->autoscrolling());
  const double still = canvas->viewport().scrollX;
  send(frame);
  EXPECT_EQ(canvas->viewport().scrollX, still);
  release({300, 300});
}

TEST_F(CanvasTest, ResizeWithShiftKeepsProportionsAboutTheOppositeCorner) {
  open({box("a", {100, 100, 100, 50})});
  select({"a"});
  // The corner to (260, 160): 1.6 × wider, 1.2 × higher; the larger wins.
  drag({200, 150}, {260, 160}, SHIFT);
  model::Rect r = boxOf("a");
  EXPECT_NEAR(r.x, 100, 1e-9);
  EXPECT_NEAR(r.y, 100, 1e-9);
  EXPECT_NEAR(r.width, 160, 1e-9);
  EXPECT_NEAR(r.height, 80, 1e-9);
  EXPECT_EQ(editor->history().undoLabel(), "Resize");
  editor->undo();
  EXPECT_EQ(boxOf("a"), (model::Rect{100, 100, 100, 50}));
}

TEST_F(CanvasTest, EscapeDuringAResizeRestoresThePublicationExactly) {
  open({box("a", {100, 100, 100, 50})});
  select({"a"});
  Value before = editor->doc();
  press({200, 150});
  move({260, 190});
  // Unlike a move, a resize writes to the document while the pointer is still down, so Escape has
  // something to take back.
  EXPECT_NE(boxOf("a").width, 100);
  key("Escape");
  // An equal document is not enough: the earlier one itself has to be back, with no undo step left
  // behind.
  EXPECT_TRUE(editor->doc().sameNode(before));
  EXPECT_FALSE(editor->history().canUndo());
}

TEST_F(CanvasTest, RotatingWithShiftStepsBy15Degrees) {
  open({box("a", {100, 100, 100, 100})});
  select({"a"});
  // The rotate handle sits 22 px above the top middle (150, 100).
  Point handle{150, 100 - 22};
  // Turned about the centre (150, 150) by about 38°: Shift makes it 45°.
  Point to{150 + 72 * std::sin(0.66), 150 - 72 * std::cos(0.66)};
  // 0.66 rad is about 37.8°, nearer to 45° than to 30°. The 72 in the target is the handle's
  // distance from the centre, 50 + 22, so the pointer stays on the circle the handle turns on.
  drag(handle, to, SHIFT);
  EXPECT_NEAR(item("a")["rotation"].asNumber(), 45, 1e-9);
  EXPECT_EQ(editor->history().undoLabel(), "Rotate");
  // The centre stays put.
  EXPECT_NEAR(boxOf("a").x, 100, 1e-9);
}

TEST_F(CanvasTest, DraggingALineEndWithShiftKeeps45DegreeSteps) {
  open({line("l", {100, 100}, {200, 100})});
  select({"l"});
  // Seen from the start, the pointer is 80 across and 70 down, about 41°, so 45° is the nearest
  // step and both sides of the box become 80.
  drag({200, 100}, {180, 170}, SHIFT);
  // 61° from the fixed start → 45°: length max(80, 70) × √2 along the diagonal.
  model::Rect r = boxOf("l");
  EXPECT_NEAR(r.width, 80, 1e-6);
  EXPECT_NEAR(r.height, 80, 1e-6);
  EXPECT_EQ(editor->history().undoLabel(), "Resize");
}

TEST_F(CanvasTest, NudgingMovesByTheStepAndCoalesces) {
  open({box("a", {100, 100, 50, 50})});
  select({"a"});
  // The steps are 1 pt, 10 pt with Shift and 0.1 pt with Alt: x gains 3 − 0.1 = 2.9 and y gains
  // 10.
  key("ArrowRight");
  key("ArrowRight");
  key("ArrowRight");
  key("ArrowDown", SHIFT);
  key("ArrowLeft", ALT);
  model::Rect r = boxOf("a");
  EXPECT_NEAR(r.x, 102.9, 1e-9);
  EXPECT_NEAR(r.y, 110, 1e-9);
  // One undo takes back all five keys, since nudges in a row join into one step.
  editor->undo();
  EXPECT_EQ(boxOf("a"), (model::Rect{100, 100, 50, 50}));
  // Locked items stay; Ctrl+arrow is left to the commands.
  key("ArrowRight", {false, false, true, false});
  EXPECT_EQ(boxOf("a").x, 100);
}

TEST_F(CanvasTest, AnItemWhoseCentreCrossesTheSpineMovesToTheFacingPage) {
  // Set up by hand, because open() makes a single page. Index 1 is the left page of the spread and
  // index 2 the right one.
  Value doc = letterDocument(3, true);
  doc = withItems(doc, {box("a", {500, 100, 60, 60})}, 1);
  editor = std::make_unique<editor::Editor>(editor::Services{}, doc);
  editor->setView(Value::object({{"activePage", 1}, {"spread", "two-page"}}));
  canvas = std::make_unique<CanvasController>(*editor);
  canvas->measure(1400, 900, 1);
  select({"a"});
  // Page 2 is the left page; its centre x 530 goes to 630, past 612.
  drag({530, 130}, {630, 130});
  EXPECT_TRUE(editor->doc()["pages"][1]["items"].empty());
  ASSERT_EQ(editor->doc()["pages"][2]["items"].size(), 1u);
  // Positions count from the left edge of the item's own page: 500 + 100 = 600 on the left page
  // becomes −12 on the right one, so the box still reaches over the spine.
  EXPECT_NEAR(boxOf("a").x, 600 - 612, 1e-9);
  // The view follows the selection to its page, which keeps it selected.
  canvas->sync();
  EXPECT_EQ(editor->view()["activePage"].asNumber(), 2);
  EXPECT_EQ(selected(), std::vector<std::string>{"a"});
  EXPECT_FALSE(canvas->handles().empty());
  editor->undo();
  EXPECT_EQ(editor->doc()["pages"][1]["items"].size(), 1u);
}

TEST_F(CanvasTest, InsertToolsClickAndDrag) {
  open({});
  // A press and release on one spot gives the tool's own size, such as 72 × 72 for the ellipse. A
  // drag narrower than 4 pt is widened to 4. Shift makes a square of the longer side. Alt takes
  // the start as the centre: 40 and 30 to each side of (200, 200) give 80 × 60 from (160, 170).
  struct Case {
    const char* tool;
    Point from, to;
    Modifiers mods;
    model::Rect expected;
  } cases[] = {
      {"ellipse", {100, 100}, {100, 100}, {}, {100, 100, 72, 72}},
      {"line", {100, 100}, {100, 100}, {}, {100, 100, 108, 0}},
      {"rect", {100, 100}, {100.5, 130}, {}, {100, 100, 4, 30}},
      {"rect", {100, 100}, {140, 180}, SHIFT, {100, 100, 80, 80}},
      {"rect", {200, 200}, {240, 230}, ALT, {160, 170, 80, 60}},
      {"text", {50, 400}, {250, 500}, {}, {50, 400, 200, 100}},
      {"table", {300, 400}, {300, 400}, {}, {300, 400, 216, 72}},
  };
  // Snapping is off so that the dragged boxes can be compared exactly.
  editor->setView(Value::object({{"snapToGuides", false}, {"snapToObjects", false}}));
  for (const Case& c : cases) {
    // Set on each pass, because an insertion switches back to the select tool.
    editor->setTool(c.tool);
    drag(c.from, c.to, c.mods);
    ASSERT_EQ(selected().size(), 1u) << c.tool;
    EXPECT_EQ(boxOf(selected()[0]), c.expected) << c.tool;
    EXPECT_EQ(editor->tool(), "select");
  }
  EXPECT_EQ(editor->history().undoLabel(), "Insert table");
  EXPECT_EQ(item(selected()[0])["cells"].size(), 3u);
}

TEST_F(CanvasTest, RulerGuidesAreDraggedOutMovedAndDroppedBack) {
  open({});
  // A spot in the top ruler, 10 px below the canvas edge, kept as a page point because press()
  // takes those.
  Point ruler = canvas->toPage({400, 10});
  press(ruler);
  move({ruler.x, 200});
  move({ruler.x, 250});
  release({ruler.x, 250});
  const Value& guides = editor->doc()["pages"][0]["guides"];
  ASSERT_EQ(guides.size(), 1u);
  EXPECT_EQ(guides[0]["axis"].asString(), "y");
  EXPECT_NEAR(guides[0]["position"].asNumber(), 250, 1e-9);
  EXPECT_EQ(editor->history().undoLabel(), "Add guide");
  // A new guide dropped back on its ruler makes nothing.
  press(ruler);
  move({ruler.x, 300});
  release(ruler);
  EXPECT_EQ(editor->doc()["pages"][0]["guides"].size(), 1u);
  // Grabbing the existing one and dropping it on the ruler removes it.
  press({300, 251});
  // The press was 1 pt off the guide at 250, close enough to take hold of it.
  move({300, 200});
  release(ruler);
  EXPECT_TRUE(editor->doc()["pages"][0]["guides"].empty());
  EXPECT_EQ(editor->history().undoLabel(), "Remove guide");
}

TEST_F(CanvasTest, RightClickSelectsTheItemUnderItAndGuidesShowTheirCursor) {
  open({box("a", {100, 100, 50, 50}), box("b", {300, 100, 50, 50})},
       Value::array({Value::object({{"axis", "x"}, {"position", 200}})}));
  select({"a"});
  CanvasEvent right = at(EventKind::PointerDown, {320, 120});
  // Button 2 is the right one. The selection already changes on the press; no release is sent.
  right.button = 2;
  send(right);
  EXPECT_EQ(selected(), std::vector<std::string>{"b"});
  // A right-click on a selected item keeps the selection as it is.
  select({"a", "b"});
  right.screen = canvas->toScreen({120, 120});
  send(right);
  EXPECT_EQ(selected(), (std::vector<std::string>{"a", "b"}));
  move({201, 400});
  EXPECT_EQ(canvas->cursor(), "col-resize");
  move({120, 120});
  EXPECT_EQ(canvas->cursor(), "move");
}

TEST_F(CanvasTest, HoverAndPointerMovesLeaveThePageLayerAlone) {
  open({box("a", {100, 100, 50, 50})});
  canvas->markPageLayerPainted(canvas->pageLayerKey());
  // The moves run from x 90 to 147, entering a at 100 and ending inside it. The hover is drawn in
  // the overlay, so the page layer stays painted until the zoom below.
  for (int i = 0; i < 20; ++i)
    move({90.0 + i * 3, 120});
  EXPECT_FALSE(canvas->pageLayerDirty());
  EXPECT_EQ(canvas->hoverId(), "a");
  render::OverlayList overlay;
  canvas->drawOverlay(overlay);
  EXPECT_FALSE(overlay.empty());
  canvas->zoomTo(2);
  EXPECT_TRUE(canvas->pageLayerDirty());
}

TEST_F(CanvasTest, TheZoomToolStepsThroughPresetsAndTheHandToolPans) {
  open({});
  editor->setTool("zoom");
  move({100, 100});
  EXPECT_EQ(canvas->cursor(), "zoom-in");
  // Taken before the click, to show that zooming keeps the clicked point in its place on screen.
  Point under = canvas->toScreen({100, 100});
  press({100, 100});
  release({100, 100});
  EXPECT_EQ(canvas->viewport().zoom, 1.25);
  EXPECT_NEAR(canvas->toScreen({100, 100}).x, under.x, 1e-9);
  time += 1000;
  press({100, 100}, ALT);
  release({100, 100}, ALT);
  EXPECT_EQ(canvas->viewport().zoom, 1);
  editor->setTool("hand");
  double scrollX = canvas->viewport().scrollX;
  CanvasEvent down = at(EventKind::PointerDown, {100, 100});
  send(down);
  CanvasEvent drag = down;
  drag.kind = EventKind::PointerMove;
  // Pulling the page 40 px to the left raises the scroll by the same 40. The button is still down
  // at the end, hence the "grabbing" cursor.
  drag.screen.x -= 40;
  send(drag);
  EXPECT_NEAR(canvas->viewport().scrollX, scrollX + 40, 1e-9);
  EXPECT_EQ(canvas->cursor(), "grabbing");
}

TEST_F(CanvasTest, CtrlWheelZoomsAboutThePointer) {
  open({});
  CanvasEvent wheel;
  wheel.kind = EventKind::Wheel;
  wheel.screen = {412, 333};
  wheel.deltaY = -120;
  wheel.modifiers.ctrl = true;
  Point before = canvas->toPage(wheel.screen);
  send(wheel);
  EXPECT_GT(canvas->viewport().zoom, 1);
  Point after = canvas->toPage(wheel.screen);
  EXPECT_NEAR(after.x, before.x, 1e-9);
  EXPECT_NEAR(after.y, before.y, 1e-9);
  // The zoom is held by the controller and in the editor's view, and the two have to agree after a
  // wheel step.
  EXPECT_EQ(editor->view()["zoom"].asNumber(), canvas->viewport().zoom);
  // fitPage is given the editor only, and the canvas takes the zoom over from it. The height
  // decides here: 900 − 20 − 48 = 832 px for 792 pt, about 1.05.
  fitPage(*editor);
  EXPECT_NEAR(canvas->viewport().zoom, (900 - 20 - 48) / 792.0, 1e-12);
}

}  // namespace
}  // namespace brisle::canvas
