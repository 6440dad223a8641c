/*
 * Registers the commands that group, stack, align, distribute, rotate, flip and lock the selected
 * items. Small tables or tuples supply the variants of an operation, and each effect hands the
 * selected ids to a model function inside one transaction, so a command is a single step however
 * many items it touches. Group and Ungroup then select what they produced, while the others leave
 * the selection as it was. Predicates read the current selection at each query, with a minimum
 * count where an operation needs several items.
 */
#include "brisle/model/arrange_ops.h"
#include "brisle/model/item_ops.h"
#include "catalogue_support.h"

namespace brisle::editor::catalogue {

namespace {

using model::Value;

// Ruled out while text is edited, because the selection then stands for the frame being edited and
// not for items picked to be arranged.
bool atLeast(const Editor& editor, std::size_t count) {
  return !editing(editor) && selectionCount(editor) >= count;
}

// One group among the selected items is enough; ungroup passes over the rest.
bool groupSelected(const Editor& editor) {
  return !editing(editor) && !selectedOfType(editor, "group").empty();
}

// The new id leaves the transaction through the captured optional, so it can be read only after
// apply has returned. If no group was made it stays empty and the old selection is kept.
void group(Editor& editor) {
  std::vector<std::string> ids = selectedIds(editor);
  std::optional<std::string> groupId;
  editor.apply("Group", [&](model::Draft& draft) { groupId = model::groupItems(draft, ids); });
  if (groupId) editor.select(itemSelection({*groupId}));
}

// The groups are copied out before the transaction, so the loop does not depend on a selection or
// document that changes underneath it. Children of all groups end up in one list: ungrouping one
// group of two and one of three selects five items, and a plain item selected beside them is no
// longer selected.
void ungroup(Editor& editor) {
  std::vector<std::string> children;
  std::vector<Value> groups = selectedOfType(editor, "group");
  editor.apply("Ungroup", [&](model::Draft& draft) {
    for (const Value& selected : groups)
      for (std::string& child : model::ungroupItem(draft, selected["id"].asStringView()))
        children.push_back(std::move(child));
  });
  if (!children.empty()) editor.select(itemSelection(children));
}

// Unlocks only when every selected item is locked. A mixed selection, say one locked and one not,
// is locked as a whole, so a second call then unlocks both.
void toggleLock(Editor& editor) {
  std::vector<Value> selected = editor.selectedItems();
  bool allLocked = !selected.empty();
  for (const Value& item : selected)
    allLocked = allLocked && item["locked"].isTrue();
  // The empty type matches items of every kind, and the step's label follows the direction chosen.
  updateSelected(editor, allLocked ? "Unlock" : "Lock", "",
                 Value::object({{"locked", !allLocked}}));
}

struct OrderRecord {
  const char* id;
  const char* label;
  const char* shortcut;
  model::StackOperation operation;
};

struct AlignRecord {
  const char* id;
  const char* label;
  model::AlignEdge edge;
};

// With two or more items they are aligned to each other. A single item has nothing to align to
// within the selection, so the margins of the active page serve as the reference instead.
void align(Editor& editor, const std::string& label, model::AlignEdge edge) {
  bool toSelection = selectionCount(editor) >= 2;
  auto page = static_cast<std::size_t>(editor.view()["activePage"].asNumber(0));
  changeSelected(editor, label, [&](model::Draft& draft, const std::vector<std::string>& ids) {
    model::alignItems(
        draft, ids, edge,
        toSelection ? model::AlignReference::Selection : model::AlignReference::Margins, page);
  });
}

}  // namespace

void registerArrangeCommands(const Context& context) {
  context.add(command(
      "arrange.group", "Group", {"Mod+G"}, "arrange", [](const Editor& e) { return atLeast(e, 2); },
      [](Editor& e, const Value&) { group(e); }));
  context.add(command("arrange.ungroup", "Ungroup", {"Mod+Shift+G"}, "arrange", groupSelected,
                      [](Editor& e, const Value&) { ungroup(e); }));

  static const OrderRecord ORDER[] = {
      {"arrange.order.front", "Bring to Front", "Mod+Shift+]", model::StackOperation::Front},
      {"arrange.order.forward", "Bring Forward", "Mod+]", model::StackOperation::Forward},
      {"arrange.order.backward", "Send Backward", "Mod+[", model::StackOperation::Backward},
      {"arrange.order.back", "Send to Back", "Mod+Shift+[", model::StackOperation::Back},
  };
  // The records stay in a static table, while each lambda takes its own copy of label and
  // operation. The label serves both the menu entry and the transaction.
  for (const OrderRecord& order : ORDER) {
    std::string label = order.label;
    model::StackOperation operation = order.operation;
    context.add(command(
        order.id, label, {order.shortcut}, "arrange/order", items,
        [label, operation](Editor& e, const Value&) {
          changeSelected(e, label, [&](model::Draft& draft, const std::vector<std::string>& ids) {
            model::reorderItems(draft, ids, operation);
          });
        }));
  }

  static const AlignRecord ALIGN[] = {
      {"arrange.align.left", "Align Left Edges", model::AlignEdge::Left},
      {"arrange.align.centerH", "Align Centers", model::AlignEdge::CenterH},
      {"arrange.align.right", "Align Right Edges", model::AlignEdge::Right},
      {"arrange.align.top", "Align Tops", model::AlignEdge::Top},
      {"arrange.align.middle", "Align Middles", model::AlignEdge::Middle},
      {"arrange.align.bottom", "Align Bottoms", model::AlignEdge::Bottom},
  };
  for (const AlignRecord& record : ALIGN) {
    std::string label = record.label;
    model::AlignEdge edge = record.edge;
    context.add(command(record.id, label, {}, "arrange/align", items,
                        [label, edge](Editor& e, const Value&) { align(e, label, edge); }));
  }
  // Needs three items: two have just one gap between them, so there is nothing to even out.
  for (auto [id, label, axis] :
       {std::tuple{"arrange.distribute.h", "Distribute Horizontally", model::Axis::Horizontal},
        std::tuple{"arrange.distribute.v", "Distribute Vertically", model::Axis::Vertical}}) {
    model::Axis along = axis;
    context.add(command(
        id, label, {}, "arrange/align", [](const Editor& e) { return atLeast(e, 3); },
        [along](Editor& e, const Value&) {
          changeSelected(e, "Distribute",
                         [&](model::Draft& draft, const std::vector<std::string>& ids) {
                           model::distributeItems(draft, ids, along);
                         });
        }));
  }
  // The sign of the delta gives the direction, positive for right. Both commands label their step
  // "Rotate", whatever the menu entry says.
  for (auto [id, label, delta] : {std::tuple{"arrange.rotateRight", "Rotate Right 90°", 90.0},
                                  std::tuple{"arrange.rotateLeft", "Rotate Left 90°", -90.0}}) {
    double by = delta;
    context.add(command(id, label, {}, "arrange/rotate", items, [by](Editor& e, const Value&) {
      changeSelected(e, "Rotate", [&](model::Draft& draft, const std::vector<std::string>& ids) {
        model::rotateItems(draft, ids, by);
      });
    }));
  }
  // Both flips share one effect and differ in the axis alone, which is copied for the lambda
  // because the binding ends with the loop pass.
  for (auto [id, label, axis] :
       {std::tuple{"arrange.flipH", "Flip Horizontal", model::Axis::Horizontal},
        std::tuple{"arrange.flipV", "Flip Vertical", model::Axis::Vertical}}) {
    model::Axis along = axis;
    context.add(command(id, label, {}, "arrange/rotate", items, [along](Editor& e, const Value&) {
      changeSelected(e, "Flip", [&](model::Draft& draft, const std::vector<std::string>& ids) {
        model::flipItems(draft, ids, along);
      });
    }));
  }
  // Tests the count instead of `items`, so locking is also possible while a frame's text is being
  // edited; it then applies to that frame.
  context.add(command(
      "arrange.lock", "Lock / Unlock", {"Mod+Shift+L"}, "arrange",
      [](const Editor& e) { return selectionCount(e) > 0; },
      [](Editor& e, const Value&) { toggleLock(e); }));
}

}  // namespace brisle::editor::catalogue
