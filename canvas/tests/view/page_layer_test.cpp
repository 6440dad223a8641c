/*
 * Drives a canvas through a drag with synthetic pointer events and inspects what the page layer
 * paints at each stage. A recording surface turns every paint into a list of text calls, and the
 * test compares how often the shape's own fill appears and whether a translucent alpha is set. The
 * drag has no pointer-up, so the document must still hold the old position at the end.
 */
#include "brisle/canvas/page_layer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../../../packages/render/tests/paint/recording_surface.h"
#include "../canvas_fixtures.h"
#include "brisle/editor/editor.h"
#include "brisle/editor/item_selection.h"

namespace brisle::canvas {
namespace {

using model::Value;

struct Painted {
  std::size_t shapeFills = 0;
  bool translucent = false;
};

// Paints the layer and counts the fills of the shape's own colour.
Painted paint(CanvasController& canvas, const std::string& shapeFill) {
  render::testing::RecordingSurface surface;
  paintPageLayer(surface, canvas, {});
  Painted painted;
  for (const std::string& call : surface.calls) {
    if (call == shapeFill) ++painted.shapeFills;
    if (call == "alpha 0.85") painted.translucent = true;
  }
  return painted;
}

TEST(PageLayer, MovesPaintThroughOverridesAndAltDragAddsTheCopies) {
  Value doc =
      testing::withItems(testing::letterDocument(), {testing::box("a", {100, 100, 50, 50})});
  editor::Editor editor(editor::Services{}, doc);
  CanvasController canvas(editor);
  canvas.measure(1000, 900, 2);
  canvas.zoomTo(1);
  std::string id = "a";
  editor::selectItems(editor, std::span<const std::string>(&id, 1));

  // The desk, the shadow and the paper come first, then the shape (and
  // again, clipped to what hangs off the page, as its ghost).
  render::testing::RecordingSurface plain;
  paintPageLayer(plain, canvas, {});
  // Painting clears the dirty flag, so each later check that it is set proves that the pointer
  // move just before it asked for a repaint.
  EXPECT_FALSE(canvas.pageLayerDirty());
  std::vector<std::string> fills;
  for (const std::string& call : plain.calls)
    if (call.rfind("fill 5 solid", 0) == 0) fills.push_back(call);
  ASSERT_GE(fills.size(), 4u);
  EXPECT_EQ(fills[2], "fill 5 solid 1,1,1,1");  // the paper
  // The fill is learnt from the first paint, not written out here. It is matched as a whole
  // string, so it works as a counter wherever the shape is drawn.
  const std::string shapeFill = fills[3];
  std::size_t still = paint(canvas, shapeFill).shapeFills;
  EXPECT_GE(still, 1u);

  auto event = [&](EventKind kind, model::Point page, bool alt) {
    CanvasEvent e;
    e.kind = kind;
    // Events carry screen coordinates; converting from page points keeps the test's numbers
    // independent of zoom and scroll.
    e.screen = canvas.toScreen(page);
    e.buttons = kind == EventKind::PointerUp ? 0 : 1;
    e.modifiers.alt = alt;
    e.timeMs = 5000;
    canvas.handleEvent(e);
  };
  event(EventKind::PointerDown, {120, 120}, false);
  event(EventKind::PointerMove, {200, 300}, false);
  EXPECT_TRUE(canvas.pageLayerDirty());
  Painted moving = paint(canvas, shapeFill);
  EXPECT_EQ(moving.shapeFills, still);
  EXPECT_FALSE(moving.translucent);

  event(EventKind::PointerMove, {210, 300}, true);
  EXPECT_TRUE(canvas.pageLayerDirty());
  Painted copying = paint(canvas, shapeFill);
  // With Alt held the original stays and one copy is painted beside it, hence one fill more than
  // at rest.
  EXPECT_EQ(copying.shapeFills, still + 1);
  EXPECT_TRUE(copying.translucent);
  // Nothing changed in the publication until the drop.
  EXPECT_TRUE(editor.doc().sameNode(canvas.editor().doc()));
  EXPECT_EQ(model::itemBox(editor.selectedItems()[0]).x, 100);
}

}  // namespace
}  // namespace brisle::canvas
