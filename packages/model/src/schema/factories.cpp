/*
 * Builds the records for new stories, items and tables as values and inserts nothing into a
 * document. Each item factory starts from newItem, which lays down the common fields and the
 * defaults of the kind, and then sets the members its caller supplied. Text frames and table cells
 * refer to stories by id only, so the story has to be stored as well for the reference to resolve.
 */
#include "brisle/model/factories.h"

#include <algorithm>

#include "brisle/model/ids.h"
#include "brisle/model/schema.h"

namespace brisle::model {

namespace {

// Common fields in the order new items carry them, then the kind's own.
ObjectBuilder newItem(ItemType type, const Rect& box) {
  std::string_view name = itemTypeName(type);
  bool picture = type == ItemType::Image;
  ObjectBuilder item;
  item.set("id", newId(name))
      .set("type", name)
      .set("name", "")
      .set("x", box.x)
      .set("y", box.y)
      .set("width", box.width)
      .set("height", box.height)
      .set("rotation", 0)
      .set("flipH", false)
      .set("flipV", false)
      .set("locked", false)
      .set("hidden", false)
      .set("opacity", 1)
      .set("wrap", picture ? wrapRecord("box", 6) : wrapRecord("none", 0));
  // Placeholders such as an empty storyId or a null assetId come in here; the factories below set
  // the real values after this call.
  Value defaults = itemKind(type).defaults();
  for (const Member& member : defaults.members()) {
    item.set(member.key, member.value);
  }
  return item;
}

Value newParagraph(std::string_view line, const Value& styleId) {
  Value run = Value::object({{"text", line}, {"styleId", nullptr}, {"props", Value::object()}});
  return Value::object(
      {{"styleId", styleId}, {"props", Value::object()}, {"runs", Value::array({run})}});
}

Value black() {
  return rgbColor(0, 0, 0);
}

// Callers pass one more than the number of rows or columns, since rules also close the outer
// edges: 3 rows by 2 columns take 4 horizontal and 3 vertical rules.
Value tableRules(std::size_t count) {
  std::vector<Value> rules(count, Value::object({{"color", black()}, {"width", 0.75}}));
  return Value::array(std::move(rules));
}

}  // namespace

// An empty id asks for a generated one. No frame is linked here, so frameIds starts empty.
Value createStory(std::string_view text, const Value& styleId, const std::string& id) {
  std::vector<Value> paragraphs;
  std::size_t start = 0;
  // The loop runs at least once, so even empty text gives one paragraph, and a trailing line break
  // gives an empty last one: "a\n" becomes "a" and "".
  while (true) {
    std::size_t end = text.find('\n', start);
    // On the last line end is npos; the count is then larger than what remains, and substr cuts it
    // to the end of the text.
    paragraphs.push_back(newParagraph(text.substr(start, end - start), styleId));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return Value::object({{"id", id.empty() ? newId("story") : id},
                        {"frameIds", Value::array()},
                        {"paragraphs", Value::array(std::move(paragraphs))}});
}

Value createTextFrame(const Rect& box, std::string_view storyId) {
  ObjectBuilder item = newItem(ItemType::Text, box);
  item.set("storyId", storyId);
  return std::move(item).build();
}

Value createPictureFrame(const Rect& box, const Value& assetId) {
  ObjectBuilder item = newItem(ItemType::Image, box);
  item.set("assetId", assetId.isString() ? assetId : Value());
  // The picture content starts at the full size of the frame, in place of the zero size in the
  // defaults.
  item.set("content",
           Value::object({{"x", 0}, {"y", 0}, {"width", box.width}, {"height", box.height}}));
  return std::move(item).build();
}

Value createShape(const Rect& box, const Value& geometry) {
  ObjectBuilder item = newItem(ItemType::Shape, box);
  Value outline = geometry.isObject() ? geometry : rectGeometry();
  item.set("geometry", outline);
  // A line gets no fill and a black stroke of width 1 instead of the coloured defaults for shapes.
  // The test uses outline, so missing geometry counts as a rectangle.
  if (isLineGeometry(outline)) {
    item.set("fill", noFill());
    item.set("stroke", plainStroke(black(), 1));
  }
  return std::move(item).build();
}

// The bounds are taken as given and are not worked out from the children.
Value createGroup(const Value& children, const Rect& bounds) {
  ObjectBuilder item = newItem(ItemType::Group, bounds);
  item.set("children", children.isArray() ? children : Value::array());
  return std::move(item).build();
}

NewTable createTable(const Rect& box, std::size_t rowCount, std::size_t colCount) {
  // Zero is raised to 1, which keeps the divisions below valid and gives the table at least one
  // cell.
  rowCount = std::max<std::size_t>(rowCount, 1);
  colCount = std::max<std::size_t>(colCount, 1);
  NewTable result;
  // Rows and columns share the box evenly: a width of 200 over 4 columns gives 50 each.
  Value row = Value::object({{"height", box.height / static_cast<double>(rowCount)}});
  Value col = Value::object({{"width", box.width / static_cast<double>(colCount)}});
  std::vector<Value> cells;
  cells.reserve(rowCount);
  for (std::size_t r = 0; r < rowCount; ++r) {
    std::vector<Value> rowCells;
    rowCells.reserve(colCount);
    for (std::size_t c = 0; c < colCount; ++c) {
      Value story = createStory();
      rowCells.push_back(Value::object({
          {"storyId", story["id"]},
          {"rowSpan", 1},
          {"colSpan", 1},
          {"merged", false},
          {"fill", noFill()},
          {"insets", Value::object({{"top", 3}, {"right", 4}, {"bottom", 3}, {"left", 4}})},
          {"verticalAlign", "top"},
      }));
      // The cell has taken the id by now, so the story can be moved out. Stories collect row by
      // row, one for each cell.
      result.stories.push_back(std::move(story));
    }
    cells.push_back(Value::array(std::move(rowCells)));
  }
  ObjectBuilder item = newItem(ItemType::Table, box);
  item.set("rows", Value::array(std::vector<Value>(rowCount, row)))
      .set("cols", Value::array(std::vector<Value>(colCount, col)))
      .set("cells", Value::array(std::move(cells)))
      .set("borders", Value::object({{"horizontal", tableRules(rowCount + 1)},
                                     {"vertical", tableRules(colCount + 1)}}));
  return {std::move(item).build(), std::move(result.stories)};
}

}  // namespace brisle::model
