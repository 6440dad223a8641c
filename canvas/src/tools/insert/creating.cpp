/*
 * Inserts new items by press, drag and release. The tool either hands a press on an existing text
 * frame to text editing or starts a gesture, which keeps a snapped start point and a current point
 * in page coordinates. Release turns these into a box, or a click into a default size, and adds
 * the item in one edit. The new item is then selected and the select tool comes back; for a text
 * box, text editing follows. Until release only the overlay preview changes.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "brisle/editor/editor.h"
#include "brisle/editor/item_selection.h"
#include "brisle/model/factories.h"
#include "brisle/model/item_ops.h"
#include "brisle/model/measurement.h"
#include "brisle/render/overlays.h"
#include "overlay/readouts.h"
#include "tools/select/select_states.h"

namespace brisle::canvas {

using model::Point;
using model::Rect;
using model::Value;

namespace {

// Compared with the larger of the two axis distances: 3 pixels right and 3 down is still a click,
// 4 in either direction is a drag.
constexpr double CLICK_TRAVEL_PX = 4;
constexpr double MIN_CREATED = 1;   // pt; smaller drags are widened
constexpr double WIDENED_SIZE = 4;  // pt

struct InsertKind {
  std::string_view tool;
  double width;
  double height;
};

// Sizes for a click. The table also decides which tools can insert at all, because a tool missing
// from it makes the release end without an edit.
constexpr InsertKind INSERT_KINDS[] = {
    {"text", 180, 72},   {"image", 144, 108}, {"table", 216, 72}, {"rect", 72, 72},
    {"ellipse", 72, 72}, {"polygon", 72, 72}, {"star", 72, 72},   {"line", 108, 0},
};

const InsertKind* insertKind(std::string_view tool) {
  for (const InsertKind& kind : INSERT_KINDS)
    if (kind.tool == tool) return &kind;
  return nullptr;
}

Value shapeGeometry(std::string_view tool) {
  if (tool == "ellipse") return Value::object({{"kind", "ellipse"}});
  if (tool == "polygon") return Value::object({{"kind", "polygon"}, {"sides", 6}});
  if (tool == "star") return Value::object({{"kind", "star"}, {"points", 5}, {"innerRatio", 0.45}});
  if (tool == "line") return Value::object({{"kind", "line"}});
  return Value::object({{"kind", "rect"}, {"cornerRadius", 0}});
}

// Adds the tool's new item with the box to the container; returns its id.
std::string insertItem(model::Draft& draft, std::string_view container, std::string_view tool,
                       const Rect& box, const Value& lineMembers) {
  if (tool == "text") {
    // Frame and story are made as a pair: the frame refers to the story by id, so both go into the
    // draft together.
    Value story = model::createStory();
    Value frame = model::createTextFrame(box, story["id"].asStringView());
    model::addTextFrameWithStory(draft, container, frame, story);
    return frame["id"].asString();
  }
  if (tool == "image") {
    Value frame = model::createPictureFrame(box);
    model::addItem(draft, container, frame);
    return frame["id"].asString();
  }
  if (tool == "table") {
    model::NewTable table = model::createTable(box, 3, 3);
    // The new table comes with stories of its own, which are stored in the document before the
    // table is added.
    for (const Value& story : table.stories)
      draft.set(model::Path{std::string("stories"), story["id"].asString()}, story);
    model::addItem(draft, container, table.table);
    return table.table["id"].asString();
  }
  Value shape = model::createShape(box, shapeGeometry(tool));
  // Empty except for a dragged line, whose members replace those that the factory set from the
  // box. `with` returns a new value, hence the assignment.
  for (const auto& member : lineMembers.members())
    shape = shape.with(member.key, member.value);
  model::addItem(draft, container, shape);
  return shape["id"].asString();
}

std::string labelFor(std::string_view tool) {
  if (tool == "text") return "Insert text box";
  if (tool == "image") return "Insert picture frame";
  if (tool == "table") return "Insert table";
  return "Insert shape";
}

// Drawing a new item: press, drag, release. A click makes the default size
// at the press point.
class Creating final : public Gesture {
 public:
  Creating(CanvasController& canvas, const CanvasEvent& press, std::string tool)
      : tool_(std::move(tool)), press_(press) {
    // Must come before the start point is computed, since snapping reads these targets. They are
    // gathered once and serve the whole drag.
    targets_ = canvas.snapTargets({});
    start_ = snapped(canvas, canvas.toPage(press.screen));
    current_ = start_;
    canvas.setSnapLines({});
  }

  GestureKind kind() const override { return GestureKind::Create; }

  void onPointerMove(CanvasController& canvas, const CanvasEvent& event) override {
    shift_ = event.modifiers.shift;
    alt_ = event.modifiers.alt;
    Point page = canvas.toPage(event.screen);
    // A line held to 45° steps is not snapped, because a snap could pull its end off the
    // constrained direction.
    current_ = tool_ == "line" && shift_ ? constrainTo45(start_, page) : snapped(canvas, page);
    // Once the drag has travelled far enough it stays a drag, so coming back to the press point
    // does not turn it into a click.
    travelled_ = travelled_ || screenTravel(press_, event) >= CLICK_TRAVEL_PX;
  }

  void onPointerUp(CanvasController& canvas, const CanvasEvent& event) override {
    // Takes in the position and modifiers of the release itself, which may differ from those of
    // the last move.
    onPointerMove(canvas, event);
    const InsertKind* kind = insertKind(tool_);
    const Placement* placement = canvas.activePlacement();
    if (!kind || !placement) return;
    Rect box;
    Value lineMembers = Value::object();
    if (!travelled_) {
      // A click uses the snapped start as the top left corner, and Shift and Alt have no effect on
      // the size.
      box = {start_.x, start_.y, kind->width, kind->height};
    } else if (tool_ == "line") {
      // The box takes only the position and size from these members; the whole set is passed on so
      // that the shape gets the rest as well.
      lineMembers = lineBoxFor(start_, current_);
      box = {lineMembers["x"].asNumber(), lineMembers["y"].asNumber(),
             lineMembers["width"].asNumber(), lineMembers["height"].asNumber()};
    } else {
      box = dragged();
    }
    std::string container = canvas.containerId(*placement);
    std::string id;
    editor::Editor& editor = canvas.editor();
    // The id comes out of the callback by reference. If it is still empty after the call, no item
    // was inserted, and neither selection nor tool changes.
    editor.apply(labelFor(tool_), [&](model::Draft& draft) {
      id = insertItem(draft, container, tool_, box, lineMembers);
    });
    if (id.empty()) return;
    editor::selectItems(editor, std::span<const std::string>(&id, 1));
    canvas.setTool("select");
    const TextEditingHooks& text = canvas.textEditingHooks();
    // The hook is optional. Without it the new text box is merely selected.
    if (tool_ == "text" && text.beginTextEdit) text.beginTextEdit(canvas, id, std::nullopt);
  }

  void onCancel(CanvasController&) override {}

  void drawOverlay(const CanvasController& canvas, render::OverlayList& out) const override {
    if (!travelled_) return;
    render::OverlayStroke dashed{render::overlay_colors::SELECTION, 1, {4, 3}};
    Rect box = tool_ == "line" ? Rect{} : dragged();
    if (tool_ == "line") {
      out.line(canvas.toScreen(start_), canvas.toScreen(current_), dashed);
      // For a line this box only feeds the size label and its place; the preview itself runs
      // between the two points.
      box = {std::min(start_.x, current_.x), std::min(start_.y, current_.y),
             std::abs(current_.x - start_.x), std::abs(current_.y - start_.y)};
    } else {
      Point a = canvas.toScreen({box.x, box.y});
      Point b = canvas.toScreen({box.x + box.width, box.y + box.height});
      if (tool_ == "ellipse") {
        double k = model::BEZIER_CIRCLE;
        double cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2, rx = (b.x - a.x) / 2,
               ry = (b.y - a.y) / 2;
        // Four cubic arcs, one for each quarter, with control points at k times the radius from
        // the ends of the arc. Polygons and stars are previewed by their bounding box instead.
        out.stroke({model::moveTo(cx + rx, cy),
                    model::cubicTo(cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry),
                    model::cubicTo(cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy),
                    model::cubicTo(cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry),
                    model::cubicTo(cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy),
                    model::closePath()},
                   dashed);
      } else {
        out.strokeRect({a.x, a.y, b.x - a.x, b.y - a.y}, dashed);
      }
    }
    std::string unit = displayUnit(canvas.editor().doc());
    // Sizes are kept in points and divided for display: a box of 72 by 36 reads 1.00 by 0.50 in
    // inches. An unknown unit falls back to a factor of 1.
    double perUnit = model::pointsPerUnit(unit).value_or(1);
    int decimals = unit == "in" ? 2 : 1;
    char label[96];
    std::snprintf(label, sizeof label, "%.*f \xC3\x97 %.*f %s", decimals, box.width / perUnit,
                  decimals, box.height / perUnit, unit.c_str());
    Point far = canvas.toScreen({box.x + box.width, box.y + box.height});
    // An estimate of 6 pixels for each byte plus 8 of padding, not a measurement. The sign between
    // the numbers takes two bytes, so 1.00 × 0.50 in counts 15 and gives 98.
    double width = static_cast<double>(std::string_view(label).size()) * 6 + 8;
    out.fillRect({far.x + 8, far.y + 8, width, 16}, "rgba(30,30,30,0.8)");
    out.text({far.x + 12, far.y + 20}, label, "11px system-ui, sans-serif", "#fff");
  }

  std::string cursor() const override { return "crosshair"; }

 private:
  Point snapped(const CanvasController& canvas, Point page) const {
    SnapResult snap = snapPoint(page, targets_, canvas.snapTolerance());
    return {page.x + snap.dx, page.y + snap.dy};
  }

  // Builds the box from the start point and the drag distances. From (100, 100) to (70, 120) the
  // distances are 30 and 20, which gives a box at (70, 100). With Alt the start becomes the
  // centre: the box sits at (70, 80) and is 60 by 40.
  Rect dragged() const {
    double w = std::abs(current_.x - start_.x);
    double h = std::abs(current_.y - start_.y);
    // Has to come before x and y are worked out, so that a square dragged left or up still keeps
    // its corner on the start point.
    if (shift_) w = h = std::max(w, h);
    double x = current_.x < start_.x ? start_.x - w : start_.x;
    double y = current_.y < start_.y ? start_.y - h : start_.y;
    if (alt_) {
      x = start_.x - w;
      y = start_.y - h;
      w *= 2;
      h *= 2;
    }
    // One side under the minimum is enough to raise both to at least 4: 0.5 by 50 becomes 4 by 50,
    // and 0.5 by 2 becomes 4 by 4, while 2 by 3 stays. The box grows right and down from its
    // corner.
    if (w < MIN_CREATED || h < MIN_CREATED) {
      w = std::max(w, WIDENED_SIZE);
      h = std::max(h, WIDENED_SIZE);
    }
    return {x, y, w, h};
  }

  std::string tool_;
  CanvasEvent press_;
  std::vector<SnapTarget> targets_;
  // In page coordinates and snapped, as is the current point, except at the end of a line
  // constrained by Shift.
  Point start_;
  Point current_;
  bool shift_ = false;
  bool alt_ = false;
  bool travelled_ = false;
};

class InsertTool final : public Tool {
 public:
  explicit InsertTool(std::string id) : id_(std::move(id)) {}
  bool onPointerDown(CanvasController& canvas, const CanvasEvent& event) override {
    const TextEditingHooks& text = canvas.textEditingHooks();
    if (id_ == "text" && text.beginTextEdit) {
      // A press on an unlocked text frame edits it instead.
      if (const Placement* placement = canvas.activePlacement())
        if (std::optional<HitResult> hit = canvas.hitTest(*placement, event.screen)) {
          // The last entry of the path is the innermost item hit, so a text frame inside a group
          // is found too. A locked frame falls through, and a new box is drawn over it.
          const Value& leaf = hit->path.back();
          if (leaf["type"].asStringView() == "text" && !leaf["locked"].isTrue()) {
            text.beginTextEdit(canvas, leaf["id"].asString(), hit->point);
            return true;
          }
        }
    }
    canvas.beginGesture(std::make_unique<Creating>(canvas, event, id_));
    return true;
  }
  std::string cursor(const CanvasController&, const CanvasEvent&) const override {
    return "crosshair";
  }

 private:
  std::string id_;
};

}  // namespace

std::unique_ptr<Tool> makeInsertTool(std::string toolId) {
  return std::make_unique<InsertTool>(std::move(toolId));
}

}  // namespace brisle::canvas
