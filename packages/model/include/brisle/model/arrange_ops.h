#pragma once

// Moving, sizing, rotating, flipping, aligning and distributing items.
//
// All of these leave locked items where they are and skip ids that name
// no item. They measure items by their rotated bounds (geometry.h), so that
// "left edge" means what the user sees, and recompute the bounds of every
// enclosing group after a change. A group is transformed through its
// descendants: moving, scaling, rotating or mirroring a group applies to
// every item inside it and then recomputes the group's box from them; the
// rotation the user gave the group as a whole is kept in its `angle`.
//
// Lengths are points, angles degrees clockwise. Rotations are normalised
// into [0, 360).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "brisle/model/draft.h"
#include "brisle/model/geometry.h"

namespace brisle::model {

void moveItems(Draft& doc, std::span<const std::string> ids, double dx, double dy);
// Moves the unlocked items together so that the anchor point ("tl" … "br")
// of the union of their rotated bounds lands on (x, y); a missing
// coordinate leaves that axis alone.
void moveItemsTo(Draft& doc, std::span<const std::string> ids, std::string_view anchor,
                 std::optional<double> x, std::optional<double> y);

// Gives the item a new unrotated box, scaling what it holds with it: a
// group's children (offsets and sizes), a picture's content rectangle, a
// table's rows and columns. Sizes below 0 become 0.
void resizeItem(Draft& doc, std::string_view id, const Rect& box);

// Resizes about the box centre, then moves the item so that the anchor
// point of its rotated bounds stays where it was. With `keepAspect` and
// only one side given, the other follows the item's aspect ratio.
void setItemSize(Draft& doc, std::string_view id, std::string_view anchor,
                 std::optional<double> width, std::optional<double> height,
                 bool keepAspect = false);

// Rotates each item by `delta` about `centre`, or about its own centre (for
// a group the mean centre of the items inside it) when none is given.
void rotateItems(Draft& doc, std::span<const std::string> ids, double delta,
                 std::optional<Point> centre = std::nullopt);
// Sets the rotation of an item, or the `angle` of a group (turning its
// contents about their mean centre by the difference).
void setRotation(Draft& doc, std::string_view id, double angle);

enum class Axis : std::uint8_t { Horizontal, Vertical };

// Mirrors each item about its own centre (a group's contents about the
// group's centre).
void flipItems(Draft& doc, std::span<const std::string> ids, Axis axis);

enum class AlignEdge : std::uint8_t { Left, CenterH, Right, Top, Middle, Bottom };
enum class AlignReference : std::uint8_t { Selection, Margins, Page };

// Aligns the items to the union of their bounds (Selection, with at least
// two items), to the area inside the margins of page `pageIndex`, or to the
// whole page. A page index past the last page changes nothing when the page
// is the reference.
void alignItems(Draft& doc, std::span<const std::string> ids, AlignEdge edge,
                AlignReference reference = AlignReference::Selection, std::size_t pageIndex = 0);

// Spaces at least three items evenly between the first and the last along
// the axis; the gap may be negative when they overlap.
void distributeItems(Draft& doc, std::span<const std::string> ids, Axis axis);

}  // namespace brisle::model
