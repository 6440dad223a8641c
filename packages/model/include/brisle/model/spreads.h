#pragma once

// Facing pages and spreads. On a facing publication pages pair up into
// spreads around the spine: the first page stands alone, then the pages
// pair (1, 2), (3, 4) and so on. With the spine on the left (left-to-right
// reading) the odd indexes are left pages; with the spine on the right the
// even ones are, and each pair shows in reverse order on screen.

#include <cstddef>
#include <optional>
#include <vector>

#include "brisle/model/value.h"

namespace brisle::model {

bool isFacing(const Value& doc);
bool isLeftPage(const Value& doc, std::size_t pageIndex);

struct PageMargins {
  double top = 0;
  double bottom = 0;
  double left = 0;
  double right = 0;
};

// The setup's inside and outside margins turned into left and right ones.
PageMargins pageMargins(const Value& doc, std::size_t pageIndex);

// Page indexes shown together with the page, from left to right on screen.
std::vector<std::size_t> spreadOf(const Value& doc, std::size_t pageIndex);

struct SpreadPartner {
  std::size_t partnerIndex = 0;
  // Horizontal offset of the partner page relative to the page (pt).
  double dx = 0;
};

std::optional<SpreadPartner> spreadPartner(const Value& doc, std::size_t pageIndex);

// What the page's master shows behind it.
struct MasterContent {
  Value items;
  Value guides;
};

// Nothing when the page has no master or its master is missing; the left
// side of a two-page master on left pages; otherwise the master's own.
std::optional<MasterContent> masterItemsFor(const Value& doc, std::size_t pageIndex);

}  // namespace brisle::model
