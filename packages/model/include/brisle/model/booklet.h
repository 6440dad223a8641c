#pragma once

// Booklets: publications whose pages are halves of a printer sheet, folded
// (saddle stitch: sheets nested and stapled in the fold, so the page count
// is a multiple of 4) or stacked (side stitch: an even count). A booklet
// is planned from the sheet: the folded page is half its long side wide
// and its short side high. Imposing the pages onto sheets is the
// exporter's business; the publication only records the sheet and the
// creep it should use.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/defaults.h"
#include "brisle/model/draft.h"
#include "brisle/model/geometry.h"
#include "brisle/model/page_sizes.h"
#include "brisle/model/value.h"

namespace brisle::model {

inline constexpr int BOOKLET_MAX_PAGES = 400;
inline constexpr double BOOKLET_MAX_CREEP = 36;

struct BookletSize {
  Size page;   // the folded page, portrait
  Size sheet;  // the sheet, landscape
};

// Nothing for an id that is not in the catalogue.
std::optional<BookletSize> bookletPageSize(std::string_view sheetPaperId);

struct BookletPlan {
  Size page;
  std::optional<std::string> pagePaperId;  // the catalogue size of the page within 2 pt
  Size sheet;
  int pageCount = 0;
  bool rounded = false;  // the count was raised to fill the sheets
  int sheets = 0;
};

// `binding` "saddle" rounds the count up to a multiple of 4, anything else
// up to an even count.
std::optional<BookletPlan> planBooklet(std::string_view sheetPaperId, std::string_view binding,
                                       double pages);

// The choices of a new booklet publication.
struct BookletSettings {
  std::string sheetPaperId;  // empty: the locale's default sheet
  std::string binding = "saddle";
  std::string edge = "left";
  double pages = 8;
  MarginOptions margins{36, 36, 36, 27};
  double creep = 0;
};

// "us-letter" where Letter is the local paper, else "iso-a4".
std::string defaultBookletSheet(std::string_view locale);
// The catalogue sizes a sheet can be: everything but envelopes and cards.
std::vector<PaperSize> bookletSheetChoices();

// A new publication for the booklet; nothing when the sheet is unknown.
// Pages are kept within 1..400 and the creep within 0..36 pt; `units`
// "auto" (or absent) keeps the locale's units.
std::optional<Value> createBookletDocument(const BookletSettings& settings, std::string_view locale,
                                           const std::optional<std::string>& units = std::nullopt);

struct BookletConversion {
  std::string sheetPaperId;
  std::string binding = "saddle";  // or "side"
  std::string edge;                // empty: the current binding edge
  bool scaleItems = true;
};

// Turns the publication into a booklet on the sheet: half-sheet pages,
// facing, with the binding; margins kept within 80 % of the page. Returns
// the number of blank pages added to fill the sheets, or -1 (and no
// change) when the sheet is unknown.
long long convertToBooklet(Draft& doc, const BookletConversion& options);

// How many pages a conversion adds to a publication of `pageCount` pages.
long long bookletPagesToAdd(std::size_t pageCount, std::string_view binding);

}  // namespace brisle::model
