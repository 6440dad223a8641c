/*
 * Registers the commands that put new items on a page: text boxes, pictures, imported files,
 * tables and ready-made shapes. Some of them only switch the editor's tool, some hand the work to
 * the shell, and the rest insert at once. An inserting command asks the editor for the active
 * container, lets a model function build the item inside one transaction and keeps the id that
 * function returns. Once the transaction is over, that id serves to select the new shape or to put
 * the caret into the new text box.
 */
#include "brisle/editor/text_editing.h"
#include "brisle/model/insertion.h"
#include "brisle/model/items.h"
#include "catalogue_support.h"

namespace brisle::editor::catalogue {

namespace {

using model::Value;

// The commands are written in view box coordinates: the right arrow's tip at 100, 30 lies on the
// right edge of its 100 by 60 box, at half its height.
Value pathGeometry(double width, double height, std::vector<Value> commands) {
  return Value::object({{"kind", "path"},
                        {"viewBox", Value::object({{"width", width}, {"height", height}})},
                        {"commands", Value::array(std::move(commands))},
                        {"fillRule", "nonzero"}});
}

// One path command as a flat array, the letter first and its numbers after it. A "C" therefore has
// seven elements: the letter, two control points and the end point.
Value op(std::initializer_list<Value> parts) {
  return Value::array(parts);
}

struct ShapeRecord {
  // Becomes the tail of the command id, so it must be unique in the list, and changing it changes
  // the id under which the shape is registered.
  const char* key;
  const char* label;
  Value geometry;
};

// The order here is the order in which the shape commands are registered.
std::vector<ShapeRecord> shapeList() {
  auto polygon = [](int sides) { return Value::object({{"kind", "polygon"}, {"sides", sides}}); };
  auto star = [](int points, double ratio) {
    return Value::object({{"kind", "star"}, {"points", points}, {"innerRatio", ratio}});
  };
  auto rect = [](double radius) {
    return Value::object({{"kind", "rect"}, {"cornerRadius", radius}});
  };
  return {
      {"rect", "Rectangle", rect(0)},
      {"roundRect", "Rounded Rectangle", rect(18)},
      {"ellipse", "Oval", Value::object({{"kind", "ellipse"}})},
      {"line", "Line", Value::object({{"kind", "line"}})},
      {"triangle", "Triangle", polygon(3)},
      {"pentagon", "Pentagon", polygon(5)},
      {"hexagon", "Hexagon", polygon(6)},
      {"octagon", "Octagon", polygon(8)},
      {"star5", "5-Point Star", star(5, 0.45)},
      {"star8", "8-Point Star", star(8, 0.6)},
      {"burst", "Explosion", star(16, 0.75)},
      {"diamond", "Diamond", polygon(4)},
      {"arrowRight", "Right Arrow",
       pathGeometry(100, 60,
                    {op({"M", 0, 18}), op({"L", 62, 18}), op({"L", 62, 0}), op({"L", 100, 30}),
                     op({"L", 62, 60}), op({"L", 62, 42}), op({"L", 0, 42}), op({"Z"})})},
      {"heart", "Heart",
       pathGeometry(
           100, 90,
           {op({"M", 50, 88}), op({"C", 20, 65, 0, 45, 0, 25}), op({"C", 0, 10, 12, 0, 27, 0}),
            op({"C", 38, 0, 46, 6, 50, 15}), op({"C", 54, 6, 62, 0, 73, 0}),
            op({"C", 88, 0, 100, 10, 100, 25}), op({"C", 100, 45, 80, 65, 50, 88}), op({"Z"})})},
      {"callout", "Speech Bubble",
       pathGeometry(
           100, 80,
           {op({"M", 10, 0}), op({"L", 90, 0}), op({"Q", 100, 0, 100, 10}), op({"L", 100, 50}),
            op({"Q", 100, 60, 90, 60}), op({"L", 40, 60}), op({"L", 20, 80}), op({"L", 24, 60}),
            op({"L", 10, 60}), op({"Q", 0, 60, 0, 50}), op({"L", 0, 10}), op({"Q", 0, 0, 10, 0}),
            op({"Z"})})},
  };
}

// The lambda hands the new id out through a captured reference. An empty id means that nothing was
// inserted, and the selection then stays as it was.
void insertShape(Editor& editor, const Value& geometry) {
  std::string container = editor.activeContainerId();
  std::string id;
  editor.apply(std::string(model::INSERT_SHAPE_LABEL), [&](model::Draft& draft) {
    id = model::insertShapeItem(draft, container, geometry);
  });
  if (!id.empty()) editor.select(itemSelection({id}));
}

// A frame centred on the page, with the caret in its empty story.
void insertTextBoxAtCenter(Editor& editor) {
  std::string container = editor.activeContainerId();
  std::string id;
  editor.apply(std::string(model::INSERT_TEXT_BOX_LABEL),
               [&](model::Draft& draft) { id = model::insertTextBoxItem(draft, container); });
  // Must follow the transaction, because editing can only begin in a frame that the publication
  // already holds. Without a position the caret goes to the start of the text.
  if (!id.empty()) beginTextEdit(editor, id);
}

// Both lambdas hold their own copy of the tool name, since they outlive this call. Running the
// command again while its tool is active sets the same tool once more; it does not switch it off.
CommandRecord toolToggle(std::string id, std::string label, std::string tool) {
  return toggle(
      std::move(id), std::move(label), {}, "insert", {},
      [tool](const Editor& e) { return e.tool() == tool; },
      [tool](Editor& e, const Value&) { e.setTool(tool); });
}

}  // namespace

void registerInsertItemCommands(const Context& context) {
  context.add(toolToggle("insert.textBox", "Draw Text Box", TOOL_TEXT));
  context.add(command("insert.textBoxAtCenter", "Text Box at Page Center", {}, "insert", {},
                      [](Editor& e, const Value&) { insertTextBoxAtCenter(e); }));
  context.add(
      shellAction(context, "insert.picture", "Picture from File…", {}, "insert", "insert.picture"));
  // Inserts nothing by itself: it switches to the "image" tool. Being a plain command and not a
  // toggle, it reports no checked state.
  CommandRecord placeholder = command("insert.pictureFrame", "Picture Placeholder", {}, "insert",
                                      {}, [](Editor& e, const Value&) { e.setTool("image"); });
  context.add(std::move(placeholder));
  context.add(shellAction(context, "insert.file", "Import File…", {}, "insert", "insert.file"));
  context.add(dialogCommand(context, "insert.table", "Table…", {}, "insert", "insertTable"));
  for (const ShapeRecord& shape : shapeList()) {
    // The list lives only as long as this loop, while the command runs much later, so the lambda
    // captures a copy of the geometry. The key "heart" gives the id "insert.shape.heart".
    Value geometry = shape.geometry;
    context.add(command(std::string("insert.shape.") + shape.key, shape.label, {}, "insert/shapes",
                        {}, [geometry](Editor& e, const Value&) { insertShape(e, geometry); }));
  }
}

}  // namespace brisle::editor::catalogue
