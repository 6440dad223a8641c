/*
 * Works out the ports of text frames, draws them and turns presses on them into links or steps
 * along a chain. Drawing and pressing both call framePorts afresh, so no list of ports has to be
 * kept in step with the document. What lasts between presses is the editor's pending link: a
 * fromFrameId string in it means link mode. pressOnPorts looks at that before any port, and linkTo
 * clears it once a link has been made.
 */
#include "text/frame_ports.h"

#include <cmath>

#include "brisle/canvas/canvas_controller.h"
#include "brisle/editor/chain_editing.h"
#include "brisle/editor/editor.h"
#include "brisle/editor/text_editing.h"
#include "brisle/model/chain_ops.h"
#include "brisle/model/items.h"
#include "brisle/render/overlays.h"

namespace brisle::canvas {

namespace {

using model::Point;
using model::Value;
namespace colors = render::overlay_colors;

constexpr double PORT = render::OVERFLOW_MARKER_SIZE;

// The frame whose ports are all shown: the edited or the one selected.
std::string focusFrame(const editor::Editor& editor) {
  // Text being edited comes before the item selection. Without it, just one item must be selected
  // to give a focus frame.
  if (std::optional<editor::TextSelection> text = editor::textSelection(editor))
    return text->frameId;
  const Value& ids = editor.selection()["itemIds"];
  return ids.size() == 1 ? ids[0].asString() : std::string();
}

bool overflows(editor::Editor& editor, std::string_view frameId) {
  // A frame that has no layout counts as not overflowing.
  const typeset::FrameLayout* frame = typeset::getFrameLayout(editor.layout(), frameId);
  return frame && frame->overflow;
}

// The slop widens the rectangle on every side, edges included: a width of 10 with a slop of 2
// accepts 14 pixels.
bool contains(const model::Rect& rect, Point point, double slop) {
  return point.x >= rect.x - slop && point.x <= rect.x + rect.width + slop &&
         point.y >= rect.y - slop && point.y <= rect.y + rect.height + slop;
}

void linkTo(CanvasController& canvas, const std::string& source, const std::string& target,
            const LinkCallbacks& callbacks) {
  editor::Editor& editor = canvas.editor();
  // A refused link returns before the pending link is cleared, so link mode goes on and another
  // frame can be pressed. A target that already has text also needs a yes from onConfirmLink;
  // without that callback it is never linked.
  const model::LinkCheck check = model::canLink(editor.doc(), source, target);
  if (!check.ok) {
    if (callbacks.onLinkRefused)
      callbacks.onLinkRefused(std::string(model::linkRefusalMessage(check.reason)));
    return;
  }
  // "Cancel" keeps link mode running.
  if (check.targetHasText && !(callbacks.onConfirmLink && callbacks.onConfirmLink(source, target)))
    return;
  model::EditOptions options;
  // The target becomes the selected item, and the null ends any text selection.
  options.selectionAfter =
      Value::object({{"itemIds", Value::array({Value(target)})}, {"text", nullptr}});
  editor.apply(
      std::string(model::LINK_TRANSACTION_LABEL),
      [&](model::Draft& d) { model::linkFrames(d, source, target, {check.targetHasText}); },
      options);
  // Reached only after the edit has been applied, which is what lets the early returns above keep
  // link mode.
  editor::setPendingLink(editor, Value());
  canvas.invalidate(true);
}

}  // namespace

std::vector<FramePort> framePorts(const CanvasController& canvas) {
  std::vector<FramePort> ports;
  const Placement* placement = canvas.activePlacement();
  if (!placement) return ports;
  editor::Editor& editor = canvas.editor();
  const Value& doc = editor.doc();
  const std::string focus = focusFrame(editor);
  const model::Matrix toScreen = canvas.pageMatrix(*placement);
  for (const Value& item : model::flattenItems(canvas.containerRecord(*placement)["items"])) {
    if (item["type"].asStringView() != "text" || item["hidden"].isTrue()) continue;
    const std::string& id = item["id"].asString();
    const bool overflow = overflows(editor, id);
    const bool focused = id == focus;
    // An overflowing frame shows its out port even without the focus; other frames need the focus
    // to show any.
    if (!overflow && !focused) continue;
    // Only the corners go through this matrix. The port itself stays an upright square of PORT
    // pixels, however the frame is zoomed or turned.
    const model::Matrix m = model::multiply(toScreen, model::itemTransform(item));
    const Point bottomRight =
        model::applyToPoint(m, {item["width"].asNumber(), item["height"].asNumber()});
    const std::optional<std::string> next = model::nextFrame(doc, id);
    // Overflow hides the other two kinds, so an Overflow port may belong to a frame with or
    // without a next one. pressOnPorts therefore looks up the neighbour itself.
    const PortKind out = overflow ? PortKind::Overflow : next ? PortKind::Linked : PortKind::Out;
    // The square reaches 3 pixels past the corner to the right and starts 6 above it: a corner at
    // 200, 300 gives a right edge at 203 and a top at 294.
    ports.push_back({id, out, {bottomRight.x - PORT + 3, bottomRight.y - 6, PORT, PORT}});
    if (focused && model::previousFrame(doc, id)) {
      const Point topLeft = model::applyToPoint(m, {0, 0});
      ports.push_back({id, PortKind::In, {topLeft.x - 3, topLeft.y - 6, PORT, PORT}});
    }
  }
  return ports;
}

void drawFramePorts(const CanvasController& canvas, render::OverlayList& out) {
  for (const FramePort& port : framePorts(canvas)) {
    // Whole pixels plus a half let a stroke 1 pixel wide fill one row or column of pixels instead
    // of blurring over two.
    const model::Rect r{std::round(port.rect.x) + 0.5, std::round(port.rect.y) + 0.5,
                        std::round(port.rect.width), std::round(port.rect.width)};
    const std::string_view color =
        port.kind == PortKind::Overflow ? colors::OVERFLOW : colors::SELECTION;
    out.fillRect(r, "#ffffff");
    out.strokeRect(r, {color, 1, {}});
    const double cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    // Overflow draws a plus and Linked an arrow to the right; In and Out stay empty squares.
    if (port.kind == PortKind::Overflow) {
      out.line({r.x + 3, cy}, {r.x + r.width - 3, cy}, {color, 1, {}});
      out.line({cx, r.y + 3}, {cx, r.y + r.height - 3}, {color, 1, {}});
    } else if (port.kind == PortKind::Linked) {
      const double right = r.x + r.width - 3;
      out.line({r.x + 3, cy}, {right, cy}, {color, 1, {}});
      out.line({right - 3, cy - 3}, {right, cy}, {color, 1, {}});
      out.line({right - 3, cy + 3}, {right, cy}, {color, 1, {}});
    }
  }
}

bool pressOnPorts(CanvasController& canvas, const CanvasEvent& event,
                  const LinkCallbacks& callbacks) {
  editor::Editor& editor = canvas.editor();
  const Value& pending = editor.pendingLink();
  // In link mode every press is handled here, so ports do not react until the mode has ended.
  if (pending["fromFrameId"].isString()) {
    // Copied, so the id does not depend on the pending link, which is replaced when the mode ends.
    const std::string source = pending["fromFrameId"].asString();
    const Placement* placement = canvas.activePlacement();
    std::optional<HitResult> hit =
        placement ? canvas.hitTest(*placement, event.screen) : std::nullopt;
    const std::string target = hit ? hit->item["id"].asString() : "";
    // A press on empty canvas, on an item that is not text or on the source itself leaves link
    // mode without an edit.
    if (hit && hit->item["type"].asStringView() == "text" && target != source)
      linkTo(canvas, source, target, callbacks);
    else
      editor::setPendingLink(editor, Value());
    canvas.invalidate();
    return true;
  }
  for (const FramePort& port : framePorts(canvas)) {
    // The first port within reach wins, so where the two ports of a small frame overlap, the out
    // port takes the press.
    if (!contains(port.rect, event.screen, PORT_HIT_SLOP_PX)) continue;
    std::optional<std::string> neighbour = port.kind == PortKind::In
                                               ? model::previousFrame(editor.doc(), port.frameId)
                                               : model::nextFrame(editor.doc(), port.frameId);
    // Only an out port with no next frame starts a link. Text editing ends first, then the frame
    // is stored as the source for the next press.
    if (port.kind != PortKind::In && !neighbour) {
      editor::endTextEdit(editor);
      editor::setPendingLink(editor, Value::object({{"fromFrameId", port.frameId}}));
      canvas.setCursor("copy");
    } else {
      // stepInChain is given no frame, only a direction, so the port's frame has to be selected
      // first. It may not be selected yet, as overflowing frames show ports without the focus.
      editor.select(Value::object({{"itemIds", Value::array({Value(port.frameId)})}}));
      editor::stepInChain(editor, port.kind == PortKind::In ? -1 : 1);
    }
    canvas.invalidate();
    return true;
  }
  return false;
}

}  // namespace brisle::canvas
