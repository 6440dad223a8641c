// The text state of the edited story on the overlay: the selection filled
// in the text-selection colour, the composition underlined, the caret while
// the blink is on, and the edited cell outlined.

#include <algorithm>

#include "brisle/canvas/canvas_controller.h"
#include "brisle/canvas/text_canvas.h"
#include "brisle/editor/editor.h"
#include "brisle/editor/text_editing.h"
#include "brisle/model/items.h"
#include "brisle/render/overlays.h"
#include "text/frame_ports.h"
#include "text/text_gestures.h"

namespace brisle::canvas {

// Keeps no state of its own: each draw works from the editor, the layout and the text canvas as
// they are at that moment, so nothing here has to be refreshed after an edit.
class TextOverlay {
 public:
  static void draw(const CanvasController& canvas, const TextCanvas& text,
                   render::OverlayList& out);
};

namespace {

namespace colors = render::overlay_colors;

// Maps each corner through the matrix separately, so a rotated frame gives a tilted quadrilateral
// instead of the upright box around it.
model::PathCommands quadPath(const model::Matrix& m, const model::Rect& r) {
  model::PathCommands path;
  const model::Point corners[] = {
      {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  for (std::size_t i = 0; i < 4; ++i) {
    model::Point p = model::applyToPoint(m, corners[i]);
    path.push_back(i == 0 ? model::moveTo(p.x, p.y) : model::lineTo(p.x, p.y));
  }
  path.push_back(model::closePath());
  return path;
}

// The pointer leads into `rects`, which must outlive it. Null means that the range has no part in
// that frame.
const typeset::FrameSelection* rectsOf(const typeset::SelectionRects& rects,
                                       std::string_view frameKey) {
  for (const typeset::FrameSelection& frame : rects)
    if (frame.frameId == frameKey) return &frame;
  return nullptr;
}

}  // namespace

void TextOverlay::draw(const CanvasController& canvas, const TextCanvas& text,
                       render::OverlayList& out) {
  editor::Editor& editor = canvas.editor();
  std::optional<editor::TextSelection> selection = editor::textSelection(editor);
  if (!selection) return;
  const model::Value& doc = editor.doc();
  const typeset::DocumentLayout& layout = editor.layout();
  const std::vector<TextContainer> containers = text.containers();
  const model::OrderedPositions range = selection->range();

  typeset::SelectionRects selected;
  // A collapsed selection leaves the list empty, so the lookup in the loop below finds nothing to
  // fill.
  if (!selection->collapsed())
    selected = typeset::selectionRects(layout, doc, selection->storyId, range.start, range.end);
  typeset::SelectionRects composed;
  if (text.composition_ && !text.composition_->text.empty()) {
    model::TextPosition end = text.composition_->at;
    // Offsets count UTF-16 units, not bytes or characters: a composition at offset 10 holding one
    // character outside the basic plane ends at 12.
    end.offset += model::utf16Length(text.composition_->text);
    composed = typeset::selectionRects(layout, doc, selection->storyId, text.composition_->at, end);
  }

  for (const TextContainer& container : containers) {
    std::optional<model::Matrix> toScreen = text.screenMatrix(container);
    if (!toScreen) continue;
    if (container.cell)
      out.stroke(quadPath(*toScreen, *container.cell), {colors::SELECTION, 2, {}});
    if (const typeset::FrameSelection* rects = rectsOf(selected, container.frameKey))
      for (const typeset::SelectionRect& r : rects->rects)
        out.fill(quadPath(*toScreen, {r.x, r.y, r.width, r.height}), colors::TEXT_SELECTION);
    if (const typeset::FrameSelection* rects = rectsOf(composed, container.frameKey))
      for (const typeset::SelectionRect& r : rects->rects) {
        // The underline is set in by half a unit on three sides, in the frame's own coordinates
        // before the transform. A rectangle at x 10, y 0, 40 wide and 12 high gives a line from
        // 10.5 to 49.5 at height 11.5.
        const double bottom = r.y + r.height - 0.5;
        out.line(model::applyToPoint(*toScreen, {r.x + 0.5, bottom}),
                 model::applyToPoint(*toScreen, {r.x + r.width - 0.5, bottom}),
                 {colors::CARET, 1.5, {}});
      }
  }

  // A selected range normally hides the caret, but a running composition shows it all the same; in
  // both cases the blink must be on.
  if (!(selection->collapsed() || text.composition_) || !text.caretVisible()) return;
  std::optional<ScreenLine> line = text.caretScreenLine();
  if (!line) return;
  const double zoom = canvas.viewport().zoom;
  // The width follows the zoom between 1 and 2: zoom 1 gives 0.75, raised to 1; zoom 2 gives 1.5;
  // zoom 4 gives 3, cut to 2.
  const double width = std::max(1.0, std::min(2.0, 0.75 * zoom));
  model::Point top = line->top, bottom = line->bottom;
  // Only an exactly upright caret is moved to a pixel centre, both ends alike. Shifting the ends
  // of a slanted one to a common x would change its angle.
  if (top.x == bottom.x) top.x = bottom.x = render::pixelCentre(top.x);
  out.line(top, bottom, {colors::CARET, width, {}});
}

void addTextOverlay(CanvasController& canvas, std::shared_ptr<TextCanvas> text) {
  // The drawer captures its own shared pointer, so the text canvas lives at least as long as the
  // drawer does.
  canvas.addOverlayDrawer(OverlayLayer::TextState,
                          [text](const CanvasController& c, render::OverlayList& out) {
                            TextOverlay::draw(c, *text, out);
                          });
  canvas.addOverlayDrawer(OverlayLayer::Selection, drawFramePorts);
}

}  // namespace brisle::canvas
