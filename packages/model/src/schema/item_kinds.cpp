/*
 * Holds the table that ties each item kind to its type name and default members, the lookups
 * between the enum and the "type" string stored in an item, and small builders for colours, fills,
 * strokes, wraps and geometry. The lookups use the enum value as an array index, so ITEM_KINDS and
 * ITEM_TYPE_NAMES must both follow the order of ItemType.
 */
#include "brisle/model/schema.h"

namespace brisle::model {

namespace {

Value insetsRecord(double top, double right, double bottom, double left) {
  return Value::object({{"top", top}, {"right", right}, {"bottom", bottom}, {"left", left}});
}

// The absence of a stroke is a null colour, not a missing record, so the width and the other
// members are still there.
Value noStroke() {
  return plainStroke(nullptr, 1);
}

Value textDefaults() {
  return Value::object({
      {"storyId", ""},
      {"columns", Value::object({{"count", 1}, {"gutter", 12}})},
      {"insets", insetsRecord(4, 4, 4, 4)},
      {"verticalAlign", "top"},
      {"fill", noFill()},
      {"stroke", noStroke()},
      {"autoFit", "none"},
      {"ignoreWrap", false},
  });
}

Value imageDefaults() {
  return Value::object({
      {"assetId", nullptr},
      {"content", Value::object({{"x", 0}, {"y", 0}, {"width", 0}, {"height", 0}})},
      {"fit", "fill"},
      {"clip", rectGeometry()},
      {"fill", noFill()},
      {"stroke", noStroke()},
  });
}

// The only defaults here with a visible fill and stroke; createShape replaces both for lines.
Value shapeDefaults() {
  return Value::object({
      {"geometry", rectGeometry()},
      {"fill", solidFill(rgbColor(0.27, 0.45, 0.77))},
      {"stroke", plainStroke(rgbColor(0.18, 0.33, 0.6), 1)},
      {"arrowStart", "none"},
      {"arrowEnd", "none"},
  });
}

Value groupDefaults() {
  return Value::object({{"children", Value::array()}});
}

// createTable overwrites the rows, columns, cells and borders, so headerRows is the one default
// that reaches a new table.
Value tableDefaults() {
  return Value::object({
      {"rows", Value::array()},
      {"cols", Value::array()},
      {"cells", Value::array()},
      {"borders", Value::object({{"horizontal", Value::array()}, {"vertical", Value::array()}})},
      {"headerRows", 0},
  });
}

Value customDefaults() {
  return Value::object({{"kind", ""}});
}

// Each entry must sit at the position of its enum value, or itemKind would return the wrong kind.
// The entries hold functions, so a record is built when asked for.
const std::array<ItemKindInfo, 6> ITEM_KINDS = {{
    {ItemType::Text, "text", textDefaults},
    {ItemType::Image, "image", imageDefaults},
    {ItemType::Shape, "shape", shapeDefaults},
    {ItemType::Group, "group", groupDefaults},
    {ItemType::Table, "table", tableDefaults},
    {ItemType::Custom, "custom", customDefaults},
}};

}  // namespace

std::string_view itemTypeName(ItemType type) {
  return ITEM_TYPE_NAMES[static_cast<std::size_t>(type)];
}

// The position of the matching name is the enum value. An unknown type gives nothing, so callers
// can meet kinds outside the table.
std::optional<ItemType> itemTypeOf(const Value& item) {
  std::string_view type = item["type"].asStringView();
  for (std::size_t i = 0; i < ITEM_TYPE_NAMES.size(); ++i) {
    if (ITEM_TYPE_NAMES[i] == type) return static_cast<ItemType>(i);
  }
  return std::nullopt;
}

bool isItemType(const Value& item, ItemType type) {
  return item["type"].asStringView() == itemTypeName(type);
}

const std::array<ItemKindInfo, 6>& itemKinds() {
  return ITEM_KINDS;
}

// The cast is used as an index without a range check, so the type must be one of the six
// enumerators.
const ItemKindInfo& itemKind(ItemType type) {
  return ITEM_KINDS[static_cast<std::size_t>(type)];
}

Value rgbColor(double r, double g, double b) {
  return Value::object({{"space", "rgb"}, {"r", r}, {"g", g}, {"b", b}});
}

Value noFill() {
  return Value::object({{"type", "none"}});
}

Value solidFill(Value color) {
  return Value::object({{"type", "solid"}, {"color", std::move(color)}});
}

// A null colour means no stroke, as noStroke uses it.
Value plainStroke(Value color, double width) {
  return Value::object({{"color", std::move(color)},
                        {"width", width},
                        {"dash", Value::array()},
                        {"join", "miter"},
                        {"cap", "butt"}});
}

Value wrapRecord(std::string_view mode, double offset) {
  return Value::object({{"mode", mode}, {"offset", offset}});
}

Value rectGeometry(double cornerRadius) {
  return Value::object({{"kind", "rect"}, {"cornerRadius", cornerRadius}});
}

bool isLineGeometry(const Value& geometry) {
  return geometry["kind"].asStringView() == "line";
}

}  // namespace brisle::model
