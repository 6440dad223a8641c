#pragma once

// Structural edits of the items of a publication: adding, changing and
// deleting items, restacking them, and grouping and ungrouping. Each
// operation edits a draft in place and is meant to run inside an edit
// transaction (transaction.h), so a refusal thrown half-way leaves the
// publication unchanged.
//
// The operations keep the publication's invariants: item ids stay unique,
// every text frame stays in exactly one story's chain, removing the last
// frame of a story removes the story, removing a table removes its cells'
// stories, and after every change inside a group the bounds of all
// enclosing groups are recomputed (innermost first), so a group's box is
// always the union of its children's rotated bounds. A group never stays
// empty: deleting its last child deletes it too.
//
// Ids that name no item are skipped. Locked items are moved, resized,
// rotated, flipped, aligned and distributed by none of the operations
// (arrange_ops.h), but they are deleted and restacked here: callers that
// protect locked items filter them out before deleting.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/draft.h"
#include "brisle/model/value.h"

namespace brisle::model {

// A refused edit, carrying the message shown to the user.
class OperationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "No page or master " + id: the refusal for a container id that names no
// page, master or left side of a master.
std::string noContainerMessage(std::string_view containerId);

// Inserts the item into the container's list at `index` (the end when
// absent or past the end). Throws OperationError for a missing container.
void addItem(Draft& doc, std::string_view containerId, const Value& item,
             std::optional<std::size_t> index = std::nullopt);

// Adds the story to `stories` with the frame as its only frame, and the
// frame, showing that story, on top of the container's list. Throws
// OperationError for a missing container.
void addTextFrameWithStory(Draft& doc, std::string_view containerId, const Value& frame,
                           const Value& story);

// Copies every member of `partial` except `id` and `type` onto the item;
// nested values are replaced whole.
void updateItem(Draft& doc, std::string_view id, const Value& partial);

// Removes the items with their descendants, then empty enclosing groups,
// the removed frames from their chains, stories left without frames and
// the stories of removed tables' cells.
void deleteItems(Draft& doc, std::span<const std::string> ids);

enum class StackOperation : std::uint8_t { Front, Back, Forward, Backward };

// Restacks the items within each list that holds some of them: to the top
// or bottom keeping their order, or one step up or down past an item that
// is not being moved.
void reorderItems(Draft& doc, std::span<const std::string> ids, StackOperation operation);

// Groups at least two items of one list (same container, same parent
// group) where the top-most of them was; returns the new group's id, or
// nothing (and no change) when the items do not qualify.
std::optional<std::string> groupItems(Draft& doc, std::span<const std::string> ids);

// Replaces the group by its children, which keep their page coordinates;
// returns their ids (none when the id names no group).
std::vector<std::string> ungroupItem(Draft& doc, std::string_view id);

}  // namespace brisle::model
