#pragma once

// The catalogue of named paper sizes behind the New Publication and Page
// Setup dialogs, booklet sheets and the locale's default paper. Sizes are in
// points, unrounded (millimetres × 72/25.4, inches × 72), portrait except
// where the name says otherwise (Ledger and the business cards are stored
// landscape). The order is meaningful: groups appear in the order of their
// first entry, and size recognition returns the first match.

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "brisle/model/geometry.h"

namespace brisle::model {

struct PaperSize {
  std::string_view id;
  std::string_view name;
  std::string_view group;
  double width = 0;
  double height = 0;
};

extern const std::array<PaperSize, 90> PAPER_SIZES;

std::optional<PaperSize> paperSize(std::string_view id);

struct PaperGroup {
  std::string_view name;
  std::vector<PaperSize> sizes;
};
// Groups in picker order, each with its entries in catalogue order.
std::vector<PaperGroup> paperGroups();

// "landscape" when wider than tall, otherwise "portrait" (a square is
// portrait).
std::string_view orientationOf(double width, double height);
// The size turned to "portrait" (shorter side across) or "landscape"; any
// other orientation leaves it as it is.
Size withOrientation(Size size, std::string_view orientation);

// The first entry matching the size either way round within `tolerance`
// points per side.
std::optional<PaperSize> findPaperSize(double width, double height, double tolerance = 0.5);

// Letter for the regions that use it (the second part of a BCP 47 or POSIX
// locale such as "en-US" or "es_MX"), A4 everywhere else.
PaperSize defaultPaperForLocale(std::string_view locale);

}  // namespace brisle::model
