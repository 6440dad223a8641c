/*
 * Decides what a press with the select tool means. A miss starts the marquee; a hit is tried first
 * as a double click into a group, text or cell, then as a click into the cell of a table already
 * selected. What is left updates the selection and starts the pointing gesture. The order matters,
 * because each earlier case returns before the selection is touched by the later ones.
 */
#include <algorithm>
#include <stdexcept>

#include "brisle/editor/editor.h"
#include "brisle/editor/item_selection.h"
#include "tools/select/select_states.h"

namespace brisle::canvas {

using model::Value;

namespace {

// A click inside an unlocked table that is the only selection, this far
// from its edge, edits the cell instead of moving the table.
constexpr double CELL_EDGE_PX = 5;

bool contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Takes the point into the table's own coordinates, so the distance is measured from its real
// edges even when it is rotated. The margin is in page units: 5 pixels at zoom 2 are 2.5.
bool farFromEdge(const Value& table, model::Point page, double margin) {
  model::Matrix inverse = model::invert(model::itemTransform(table));
  model::Point local = model::applyToPoint(inverse, page);
  return local.x > margin && local.y > margin && local.x < table["width"].asNumber() - margin &&
         local.y < table["height"].asNumber() - margin;
}

class SelectTool final : public Tool {
 public:
  bool onPointerDown(CanvasController& canvas, const CanvasEvent& event) override {
    const Placement* placement = canvas.activePlacement();
    if (!placement) return false;
    std::optional<HitResult> hit = canvas.hitTest(*placement, event.screen);
    if (!hit) {
      canvas.beginGesture(makeBrushing(canvas, event));
      return true;
    }
    editor::Editor& editor = canvas.editor();
    std::vector<std::string> selected = canvas.selectedIds();
    std::string id = hit->item["id"].asString();
    const TextEditingHooks& text = canvas.textEditingHooks();
    const Value& leaf = hit->path.back();

    if (canvas.clickCount() >= 2) {
      if (hit->item["type"].asStringView() == "group") {
        auto at = std::find_if(hit->path.begin(), hit->path.end(),
                               [&](const Value& v) { return v["id"].asString() == id; });
        // The entry after the group in the path is the child that was hit, so each double click
        // goes one level deeper, not straight to the leaf.
        if (at != hit->path.end() && at + 1 != hit->path.end()) {
          std::string inner = (at + 1)->operator[]("id").asString();
          editor::selectItems(editor, std::span<const std::string>(&inner, 1));
          return true;
        }
      }
      if (!leaf["locked"].isTrue()) {
        if (leaf["type"].asStringView() == "text" && text.beginTextEdit) {
          text.beginTextEdit(canvas, leaf["id"].asString(), hit->point);
          return true;
        }
        if (hit->cell && text.beginCellEdit) {
          text.beginCellEdit(canvas, *hit->cell);
          return true;
        }
      }
    }
    if (selected.size() == 1 && selected[0] == id && hit->cell && !leaf["locked"].isTrue() &&
        text.beginCellEdit &&
        farFromEdge(leaf, hit->point, CELL_EDGE_PX / canvas.viewport().zoom)) {
      text.beginCellEdit(canvas, *hit->cell);
      return true;
    }

    const Modifiers& mods = event.modifiers;
    bool adding = mods.shift || mods.meta || mods.ctrl;
    // Judged by the ids read before any change below, so an item added by this very press does not
    // count as selected before.
    bool wasSelected = contains(selected, id);
    if (adding && !wasSelected)
      editor::selectItems(editor, std::span<const std::string>(&id, 1), editor::SelectMode::Add);
    else if (!adding && !wasSelected)
      editor::selectItems(editor, std::span<const std::string>(&id, 1));
    // A press on an item already selected leaves the selection alone here, so that several items
    // can be dragged together. The two flags tell the gesture which case it was: a modifier held,
    // or a plain press on one of several.
    canvas.beginGesture(makePointingItem(canvas, event, id, adding && wasSelected,
                                         !adding && wasSelected && selected.size() > 1));
    return true;
  }
};

}  // namespace

// The larger of the two axis distances, not the straight line: 3 across and 4 down gives 4.
double screenTravel(const CanvasEvent& press, const CanvasEvent& now) {
  return std::max(std::abs(now.screen.x - press.screen.x), std::abs(now.screen.y - press.screen.y));
}

std::unique_ptr<Tool> makeSelectTool() {
  return std::make_unique<SelectTool>();
}

}  // namespace brisle::canvas
