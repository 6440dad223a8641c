// Commands of the Format menu's Text Box, Picture, Shape and Table
// submenus and of Arrange ▸ Wrap Text: settings of the selected items.

#include "brisle/editor/chain_editing.h"
#include "brisle/model/chain_ops.h"
#include "brisle/model/item_ops.h"
#include "brisle/model/items.h"
#include "brisle/model/picture_ops.h"
#include "brisle/model/table_ops.h"
#include "brisle/typeset/layout/autoflow.h"
#include "catalogue_support.h"

namespace brisle::editor::catalogue {

namespace {

using model::Value;

// ---- Text frames

void updateFrame(Editor& editor, const std::string& label, const Value& partial) {
  // Without a current frame nothing is applied. The id is copied into a string that the edit
  // callback can use.
  std::optional<Value> target = frame(editor);
  if (!target) return;
  std::string id = (*target)["id"].asString();
  editor.apply(label, [&](model::Draft& draft) { model::updateItem(draft, id, partial); });
}

// A direction above zero means the next frame in the chain, anything else the previous one. Having
// no current frame gives the same empty result as having no neighbour, so a value here also proves
// that there is a current frame.
std::optional<std::string> neighbourFrame(const Editor& editor, int direction) {
  std::optional<Value> target = frame(editor);
  if (!target) return std::nullopt;
  std::string_view id = (*target)["id"].asStringView();
  return direction > 0 ? model::nextFrame(editor.doc(), id)
                       : model::previousFrame(editor.doc(), id);
}

// The current frame is on a document page and its story does not fit.
bool frameOverflowsOnPage(const Editor& editor) {
  std::optional<Value> target = frame(editor);
  // Tested before the layout is requested, so a frame outside the document's pages costs no layout
  // work.
  if (!target || model::pageIndexOfItem(editor.doc(), (*target)["id"].asStringView()) < 0)
    return false;
  // The layout is a cache of the current version; asking for it changes
  // nothing the predicate's caller can see.
  const typeset::DocumentLayout& layout = const_cast<Editor&>(editor).layout();
  return typeset::storyOverflows(editor.doc(), layout, (*target)["storyId"].asStringView());
}

void registerFrameCommands(const Context& context) {
  for (int count = 1; count <= 3; ++count) {
    std::string label = count == 1 ? "1 Column" : std::to_string(count) + " Columns";
    // The gutter is written along with the count, while the check mark compares the count alone: a
    // two-column frame with another gutter still shows "2 Columns" as checked.
    Value columns = Value::object({{"count", count}, {"gutter", 12}});
    context.add(toggle(
        "frame.columns." + std::to_string(count), label, {}, "format/frame", hasFrame,
        [count](const Editor& e) {
          // A missing count reads as 1, so a frame that never had columns set shows "1 Column" as
          // checked.
          std::optional<Value> target = frame(e);
          return target && static_cast<int>((*target)["columns"]["count"].asNumber(1)) == count;
        },
        [label, columns](Editor& e, const Value&) {
          updateFrame(e, label, Value::object({{"columns", columns}}));
        }));
  }
  struct Setting {
    const char* id;
    const char* label;
    const char* key;
    const char* value;
  };
  static const Setting SETTINGS[] = {
      {"frame.valign.top", "Align Text Top", "verticalAlign", "top"},
      {"frame.valign.middle", "Align Text Middle", "verticalAlign", "middle"},
      {"frame.valign.bottom", "Align Text Bottom", "verticalAlign", "bottom"},
      {"frame.autofit.none", "Do Not Autofit", "autoFit", "none"},
      {"frame.autofit.shrink", "Shrink Text on Overflow", "autoFit", "shrink"},
      {"frame.autofit.grow", "Grow Text Box to Fit", "autoFit", "grow"},
  };
  // The table makes two groups of three, one per key. Picking an entry writes its value over the
  // one the group had, and picking a checked entry writes the same value again instead of clearing
  // it.
  for (const Setting& setting : SETTINGS) {
    std::string label = setting.label;
    std::string key = setting.key;
    Value value = setting.value;
    // A frame without the field has the default, which is the first value.
    bool isDefault =
        std::string_view(setting.value) == "top" || std::string_view(setting.value) == "none";
    context.add(toggle(
        setting.id, label, {}, "format/frame", hasFrame,
        [key, value, isDefault](const Editor& e) {
          std::optional<Value> target = frame(e);
          if (!target) return false;
          // Refers into the value held by target, which stays alive until the return.
          const Value& current = (*target)[key];
          return current.isNull() ? isDefault : current == value;
        },
        [label, key, value](Editor& e, const Value&) {
          updateFrame(e, label, Value::object({{key, value}}));
        }));
  }
  context.add(command("frame.continue", "Continue on Next Page", {}, "format/frame", hasFrame,
                      [](Editor& e, const Value&) { continueOnNextPage(e); }));
  ApplicationState* app = context.app;
  // app may be null. The action dereferences it without a test of its own and depends on the
  // predicate having passed; the autoflow command below works the same way.
  context.add(toggle(
      "frame.createLink", "Create Link", {}, "format/frame",
      [app](const Editor& e) { return app && hasFrame(e); },
      [](const Editor& e) { return e.pendingLink().isObject(); },
      [app](Editor& e, const Value&) { startLinking(*app, e); }));
  // The action dereferences frame(e) directly. That holds because the predicate found a neighbour,
  // which neighbourFrame cannot do without a current frame.
  context.add(command(
      "frame.breakLink", "Break Forward Link", {}, "format/frame",
      [](const Editor& e) { return neighbourFrame(e, 1).has_value(); },
      [](Editor& e, const Value&) {
        std::string id = (*frame(e))["id"].asString();
        e.apply("Break forward link",
                [&](model::Draft& draft) { model::breakForwardLink(draft, id); });
      }));
  context.add(command(
      "frame.breakBackLink", "Break Backward Link", {}, "format/frame",
      [](const Editor& e) { return neighbourFrame(e, -1).has_value(); },
      [](Editor& e, const Value&) {
        std::string id = (*frame(e))["id"].asString();
        e.apply("Break backward link",
                [&](model::Draft& draft) { model::breakBackwardLink(draft, id); });
      }));
  for (auto [id, label, shortcut, direction] :
       {std::tuple{"frame.prevBox", "Previous Box", "Mod+Alt+ArrowUp", -1},
        std::tuple{"frame.nextBox", "Next Box", "Mod+Alt+ArrowDown", 1}}) {
    // A plain copy for the lambdas to capture, since C++17 does not let a lambda capture a
    // structured binding. The loops further down copy their bindings for the same reason.
    int towards = direction;
    context.add(command(
        id, label, {shortcut}, "format/frame",
        [towards](const Editor& e) { return neighbourFrame(e, towards).has_value(); },
        [towards](Editor& e, const Value&) { stepInChain(e, towards); }));
  }
  context.add(command(
      "frame.autoflow", "Flow into New Pages", {}, "format/frame",
      [app](const Editor& e) { return app && frameOverflowsOnPage(e); },
      [app](Editor& e, const Value&) { autoflowCurrentFrame(*app, e); }));
}

// ---- Pictures and shapes

bool pictures(const Editor& editor) {
  return !selectedOfType(editor, "image").empty();
}

bool shapes(const Editor& editor) {
  return !selectedOfType(editor, "shape").empty();
}

void registerPictureCommands(const Context& context) {
  context.add(shellAction(context, "picture.change", "Change Picture…", {}, "format/picture",
                          "picture.change", Value(), pictures));
  for (auto [id, label, fit] :
       {std::tuple{"picture.fit.fill", "Fill Frame", model::PictureFit::Fill},
        std::tuple{"picture.fit.fit", "Fit Inside Frame", model::PictureFit::Fit},
        std::tuple{"picture.fit.stretch", "Stretch", model::PictureFit::Stretch},
        std::tuple{"picture.fit.center", "Center", model::PictureFit::Center},
        std::tuple{"picture.fit.none", "Original Size", model::PictureFit::None}}) {
    std::string text = label;
    model::PictureFit mode = fit;
    context.add(toggle(
        id, text, {}, "format/picture", pictures,
        [mode](const Editor& e) {
          return allSelectedHave(e, "image", {"fit"}, Value(model::pictureFitName(mode)));
        },
        [text, mode](Editor& e, const Value&) {
          // Collected before the edit starts, so the loop goes over a fixed list while the draft
          // changes. A single apply covers all the pictures.
          std::vector<Value> frames = selectedOfType(e, "image");
          e.apply(text, [&](model::Draft& draft) {
            for (const Value& picture : frames)
              model::setPictureFit(draft, picture["id"].asStringView(), mode);
          });
        }));
  }
  // Rectangle and Rounded share the kind "rect" and differ in the radius alone, 0 against 18.
  auto rect = [](double radius) {
    return Value::object({{"kind", "rect"}, {"cornerRadius", radius}});
  };
  const std::vector<std::tuple<const char*, const char*, Value>> clips = {
      {"picture.clip.rect", "Rectangle", rect(0)},
      {"picture.clip.rounded", "Rounded", rect(18)},
      {"picture.clip.ellipse", "Oval", Value::object({{"kind", "ellipse"}})},
      {"picture.clip.hexagon", "Hexagon", Value::object({{"kind", "polygon"}, {"sides", 6}})},
      {"picture.clip.star", "Star",
       Value::object({{"kind", "star"}, {"points", 5}, {"innerRatio", 0.5}})},
  };
  for (const auto& [id, label, clip] : clips) {
    std::string text = label;
    Value outline = clip;
    // The whole outline object is used both for the check mark and for the update, so the two
    // rectangular clips can be told apart by radius.
    context.add(toggle(
        id, text, {}, "format/picture", pictures,
        [outline](const Editor& e) { return allSelectedHave(e, "image", {"clip"}, outline); },
        [text, outline](Editor& e, const Value&) {
          updateSelected(e, text, "image", Value::object({{"clip", outline}}));
        }));
  }
}

// Treats the selected shapes as one. If any has a head at this end, all lose it; otherwise all get
// a triangle. With heads "none", "triangle" and a missing field, the first run sets all three to
// "none" and the second sets all three to "triangle".
void toggleArrow(Editor& editor, const std::string& end) {
  bool any = false;
  for (const Value& shape : selectedOfType(editor, "shape")) {
    const Value& head = shape[end];
    // A missing field or one that is not a string counts as no arrow, the same as "none".
    any = any || (head.isString() && head.asStringView() != "none");
  }
  updateSelected(editor, "Arrow", "shape", Value::object({{end, any ? "none" : "triangle"}}));
}

void registerShapeCommands(const Context& context) {
  context.add(command("shape.arrowEnd", "End Arrow", {}, "format/shape", shapes,
                      [](Editor& e, const Value&) { toggleArrow(e, "arrowEnd"); }));
  context.add(command("shape.arrowStart", "Begin Arrow", {}, "format/shape", shapes,
                      [](Editor& e, const Value&) { toggleArrow(e, "arrowStart"); }));
}

// ---- Tables

struct CellTarget {
  // The table as it was when the target was found, with zero-based indexes into its cells. Later
  // changes to the document are not reflected here.
  Value table;
  std::size_t row = 0;
  std::size_t col = 0;
};

// The cell holding the caret, or the last cell of the one selected table.
std::optional<CellTarget> cellTarget(const Editor& editor) {
  // A text selection decides on its own: if the caret is in something other than a table, the
  // answer is empty and the selected items are not looked at.
  const Value& textSelection = editor.selection()["text"];
  if (textSelection.isObject()) {
    Value table = model::getItem(editor.doc(), textSelection["frameId"].asStringView());
    if (table["type"].asStringView() != "table") return std::nullopt;
    const Value& cells = table["cells"];
    // The caret knows its story but not its row and column, so the cell is found by comparing
    // story ids.
    for (std::size_t r = 0; r < cells.size(); ++r)
      for (std::size_t c = 0; c < cells[r].size(); ++c)
        if (cells[r][c]["storyId"] == textSelection["storyId"]) return CellTarget{table, r, c};
    return std::nullopt;
  }
  std::vector<Value> selected = editor.selectedItems();
  if (selected.size() != 1 || selected[0]["type"].asStringView() != "table") return std::nullopt;
  const Value& table = selected[0];
  std::size_t rows = table["rows"].size(), cols = table["cols"].size();
  // Keeps the subtraction below from wrapping round, as the sizes are unsigned.
  if (rows == 0 || cols == 0) return std::nullopt;
  // For a table of 3 rows and 4 columns this is row 2, column 3, so Insert Row Below on a selected
  // table adds the row at its end.
  return CellTarget{table, rows - 1, cols - 1};
}

// The result refers into the target's table and must not be kept longer than the target.
const Value& targetCell(const CellTarget& target) {
  return target.table["cells"][target.row][target.col];
}

// A missing, zero or negative span counts as 1. Insertions after a cell therefore move at least
// one place on, and a negative number is never converted to an unsigned one.
std::size_t span(const Value& cell, const char* key) {
  return static_cast<std::size_t>(std::max(1.0, cell[key].asNumber(1)));
}

// Runs a table change on the target's table; editing ends and the table is
// selected.
void changeTable(Editor& editor, const std::string& label,
                 const std::function<void(model::Draft&, const CellTarget&)>& change) {
  // Found once, before the edit, so the change callback gets the position and the spans from the
  // unchanged table and uses the id to reach the draft.
  std::optional<CellTarget> target = cellTarget(editor);
  if (!target) return;
  std::string id = (*target).table["id"].asString();
  model::EditOptions options;
  options.selectionAfter = itemSelection({id});
  editor.apply(
      label, [&](model::Draft& draft) { change(draft, *target); }, options);
  // The caret is gone after this, so the next table command works on the last cell until the caret
  // is put back in one.
  editor.select(itemSelection({id}));
}

void registerTableCommands(const Context& context) {
  using Target = const CellTarget&;
  // The plain condition for commands that need a cell and nothing more; the others add their own
  // test to it.
  auto cell = [](const Editor& e) { return cellTarget(e).has_value(); };
  struct TableRecord {
    const char* id;
    const char* label;
    std::function<bool(const Editor&)> enabled;
    std::function<void(model::Draft&, Target)> change;
  };
  const std::vector<TableRecord> records = {
      {"table.rowAbove", "Insert Row Above", cell,
       [](model::Draft& d, Target t) { model::insertRow(d, t.table["id"].asStringView(), t.row); }},
      {"table.rowBelow", "Insert Row Below", cell,
       [](model::Draft& d, Target t) {
         // Steps over the full height of a merged cell: at row 1 with a rowSpan of 2, the new row
         // goes in at index 3, not in the middle of the cell.
         model::insertRow(d, t.table["id"].asStringView(), t.row + span(targetCell(t), "rowSpan"));
       }},
      {"table.colLeft", "Insert Column Left", cell,
       [](model::Draft& d, Target t) {
         model::insertColumn(d, t.table["id"].asStringView(), t.col);
       }},
      {"table.colRight", "Insert Column Right", cell,
       [](model::Draft& d, Target t) {
         model::insertColumn(d, t.table["id"].asStringView(),
                             t.col + span(targetCell(t), "colSpan"));
       }},
      {"table.deleteRow", "Delete Row",
       [](const Editor& e) {
         auto t = cellTarget(e);
         // The last row cannot be deleted through this command, so the table keeps at least one;
         // Delete Column has the same limit.
         return t && t->table["rows"].size() > 1;
       },
       [](model::Draft& d, Target t) { model::deleteRow(d, t.table["id"].asStringView(), t.row); }},
      {"table.deleteCol", "Delete Column",
       [](const Editor& e) {
         auto t = cellTarget(e);
         return t && t->table["cols"].size() > 1;
       },
       [](model::Draft& d, Target t) {
         model::deleteColumn(d, t.table["id"].asStringView(), t.col);
       }},
      {"table.mergeRight", "Merge with Right Cell",
       [](const Editor& e) {
         auto t = cellTarget(e);
         // Whether a merge is possible and what it covers come from the same function, so the
         // enabled state and the change agree. The change still tests the range, as it computes it
         // afresh.
         return t && model::mergeRightRange(t->table, t->row, t->col).has_value();
       },
       [](model::Draft& d, Target t) {
         if (auto range = model::mergeRightRange(t.table, t.row, t.col))
           model::mergeCells(d, t.table["id"].asStringView(), range->r1, range->c1, range->r2,
                             range->c2);
       }},
      {"table.mergeDown", "Merge with Cell Below",
       [](const Editor& e) {
         auto t = cellTarget(e);
         return t && model::mergeDownRange(t->table, t->row, t->col).has_value();
       },
       [](model::Draft& d, Target t) {
         if (auto range = model::mergeDownRange(t.table, t.row, t.col))
           model::mergeCells(d, t.table["id"].asStringView(), range->r1, range->c1, range->r2,
                             range->c2);
       }},
      {"table.split", "Split Cell",
       [](const Editor& e) {
         auto t = cellTarget(e);
         // Either span being above 1 marks the cell as merged; a cell of one row and one column
         // has nothing to split.
         return t && (span(targetCell(*t), "rowSpan") > 1 || span(targetCell(*t), "colSpan") > 1);
       },
       [](model::Draft& d, Target t) {
         model::splitCell(d, t.table["id"].asStringView(), t.row, t.col);
       }},
  };
  for (const TableRecord& record : records) {
    std::string label = record.label;
    // Copied because records is destroyed when this function returns, while the registered command
    // still needs the callback.
    auto change = record.change;
    context.add(
        command(record.id, label, {}, "format/table", record.enabled,
                [label, change](Editor& e, const Value&) { changeTable(e, label, change); }));
  }
}

// ---- Wrap

void registerWrapCommands(const Context& context) {
  for (auto [id, label, mode] : {std::tuple{"arrange.wrap.none", "No Wrap", "none"},
                                 std::tuple{"arrange.wrap.box", "Square", "box"},
                                 std::tuple{"arrange.wrap.contour", "Tight", "contour"},
                                 std::tuple{"arrange.wrap.jump", "Top and Bottom", "jump"}}) {
    std::string wrapMode = mode;
    context.add(toggle(
        id, label, {}, "arrange/wrap", items,
        [wrapMode](const Editor& e) {
          // Looks at the mode inside wrap and not at the whole object, so items with different
          // offsets can still share a check mark.
          return allSelectedHave(e, "", {"wrap", "mode"}, Value(wrapMode));
        },
        [wrapMode](Editor& e, const Value&) {
          std::vector<Value> selected = e.selectedItems();
          e.apply("Text wrap", [&](model::Draft& draft) {
            for (const Value& item : selected) {
              // Starts from the item's own wrap so that its other fields survive: an offset of 6
              // with mode "box" becomes an offset of 6 with mode "contour". An item without a wrap
              // object starts at offset 0.
              Value wrap = item["wrap"].isObject() ? item["wrap"] : Value::object({{"offset", 0}});
              model::updateItem(draft, item["id"].asStringView(),
                                Value::object({{"wrap", wrap.with("mode", wrapMode)}}));
            }
          });
        }));
  }
}

}  // namespace

// The category strings tie these commands to the menu layout. If "format/frame" were changed to
// "format/box" here alone, the layout's Text Box submenu would come out empty and be dropped, and
// appendRemaining would add a submenu called "Box" at the end of Format.
void registerObjectCommands(const Context& context) {
  registerFrameCommands(context);
  registerPictureCommands(context);
  registerShapeCommands(context);
  registerTableCommands(context);
  registerWrapCommands(context);
}

}  // namespace brisle::editor::catalogue
