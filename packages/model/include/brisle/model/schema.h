#pragma once

// The kinds of placed items and the records a new item starts from. Items
// are Values; this header names the types and builds the default nested
// records (fills, strokes, wraps, geometries) that the factories and the
// edit operations share, so every new item of a kind looks the same.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "brisle/model/value.h"

namespace brisle::model {

enum class ItemType : std::uint8_t { Text, Image, Shape, Group, Table, Custom };

inline constexpr std::array<std::string_view, 6> ITEM_TYPE_NAMES = {"text",  "image", "shape",
                                                                    "group", "table", "custom"};

std::string_view itemTypeName(ItemType type);
// The type of a stored item; nothing for a `type` this version does not
// know (such items are kept, saved and moved, but not painted).
std::optional<ItemType> itemTypeOf(const Value& item);
bool isItemType(const Value& item, ItemType type);

// One row of the item-kind table: the type-specific fields of a new item
// of that kind at their defaults, in the order new items carry them. Fields
// that depend on the item (`storyId`, a picture's `content`, a table's grid)
// hold empty placeholders that the factories replace.
struct ItemKindInfo {
  ItemType type;
  std::string_view name;
  Value (*defaults)();
};

const std::array<ItemKindInfo, 6>& itemKinds();
const ItemKindInfo& itemKind(ItemType type);

// Shared nested records.
Value rgbColor(double r, double g, double b);
Value noFill();
Value solidFill(Value color);
// A stroke with no dash, "miter" join and "butt" cap; a null colour draws
// nothing.
Value plainStroke(Value color, double width);
Value wrapRecord(std::string_view mode, double offset);
Value rectGeometry(double cornerRadius = 0);
bool isLineGeometry(const Value& geometry);

}  // namespace brisle::model
