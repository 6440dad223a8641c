#pragma once

// The page structure of a publication: inserting, duplicating, deleting and
// moving pages, and the per-page settings (master, suppressed folio). Each
// operation edits a draft and is meant to run inside an edit transaction.
//
// Pages carry no side of their own: on a facing publication a page is left
// or right by its index (spreads.h), so every insertion or deletion of an
// odd number of pages before the end turns the pages after it to the other
// side. `wouldFlipSides` tells the user interface when to warn about that;
// the operations here never refuse it. Frame chains keep their order
// because a story lists its frames by id, and moving a page moves the
// frames, not the story's list.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/draft.h"
#include "brisle/model/value.h"

namespace brisle::model {

// The master of a new page at `index`: the given one, else that of the page
// before the index, else the first master, else none (null).
Value masterForNewPage(const Value& doc, std::size_t index,
                       const std::optional<Value>& masterId = std::nullopt);

// Inserts a new page at `index` (clamped to 0..count; absent appends) and
// returns it.
Value insertPage(Draft& doc, std::optional<std::size_t> index = std::nullopt,
                 const std::optional<Value>& masterId = std::nullopt);
// Inserts `count` pages one after another from `index`.
std::vector<Value> insertPages(Draft& doc, std::size_t index, std::size_t count,
                               const std::optional<Value>& masterId = std::nullopt);

// A copy of the page after it: new id, the same master and folio setting,
// its guides and clones of its items with stories of their own. Nothing
// happens for an index out of range; returns the new page's id.
std::optional<std::string> duplicatePage(Draft& doc, std::size_t index);

// Removes the pages (indexes out of range and repeats ignored) with their
// items, cleaning up chains and stories as deleting the items would. Nothing
// happens when every page would go; returns whether pages were removed.
bool deletePages(Draft& doc, std::span<const std::size_t> indexes);

// Takes the page out and reinserts it at `to` clamped to the pages; nothing
// happens when `from` is out of range or equal to `to`.
void movePage(Draft& doc, std::size_t from, std::size_t to);

// A null master id removes the master from the pages.
void applyMaster(Draft& doc, std::span<const std::size_t> indexes, const Value& masterId);
void setSuppressFolio(Draft& doc, std::span<const std::size_t> indexes, bool value);

// Appends pages with the last page's master until the count is a multiple
// of n; returns how many were added.
std::size_t padToMultiple(Draft& doc, std::size_t n = 4);

// Whether inserting (delta > 0) or deleting (-delta pages from `index`)
// pages turns existing pages to the other side of their spreads.
bool wouldFlipSides(const Value& doc, std::size_t index, long long delta);

}  // namespace brisle::model
