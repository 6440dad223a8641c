#pragma once

// Factories for a new publication: its page setup, first master, pages, and
// the default paragraph styles, character styles and swatches. These are
// what users see in every new document, so the values live here in one
// place; the records come out with their keys in the order a new file
// stores them.

#include <optional>
#include <string>
#include <string_view>

#include "brisle/model/value.h"

namespace brisle::model {

inline constexpr std::string_view FONT_SANS = "Noto Sans";
inline constexpr std::string_view FONT_SERIF = "Noto Serif";
inline constexpr std::string_view FONT_MONOSPACE = "Noto Sans Mono";

inline constexpr std::string_view DEFAULT_LOCALE = "en-GB";
inline constexpr std::string_view DEFAULT_TITLE = "Untitled publication";
inline constexpr std::string_view FIRST_MASTER_ID = "master_a";
inline constexpr std::string_view FIRST_MASTER_NAME = "A-Master";

// Any subset of the four margins; the others stay at 36 pt.
struct MarginOptions {
  std::optional<double> top;
  std::optional<double> bottom;
  std::optional<double> inside;
  std::optional<double> outside;
};

struct ColumnOptions {
  int count = 1;
  double gutter = 18;
};

// Everything a new publication may be asked for; absent fields take the
// defaults (A4 or Letter by locale, portrait as the paper is stored, one
// page, single-sided).
struct DocumentOptions {
  std::optional<std::string> locale;  // BCP 47, "en-GB" when absent or empty
  std::optional<std::string> title;
  std::optional<std::string> paperId;
  std::optional<double> width;             // with height: a custom size when no paperId
  std::optional<double> height;            // is given
  std::optional<std::string> orientation;  // "portrait" or "landscape"
  MarginOptions margins;
  std::optional<ColumnOptions> columns;
  std::optional<bool> facingPages;         // when absent: true exactly for a binding
  std::optional<std::string> binding;      // "none", "saddle" or "side"
  std::optional<std::string> bindingEdge;  // "left" or "right"
  std::optional<int> pageCount;            // at least one page is made
};

Value createPageSetup(const DocumentOptions& options = {});
Value createPage(std::string_view masterId = FIRST_MASTER_ID);
// An empty id makes a new one with the prefix "master".
Value createMaster(std::string_view name = FIRST_MASTER_NAME, std::string_view id = {});
Value createDocument(const DocumentOptions& options = {});

// The default lists in panel order (arrays of records).
Value defaultParagraphStyles();
Value defaultCharacterStyles();
Value defaultSwatches();

// UTC time in the extended ISO 8601 form with milliseconds that `created`
// and `modified` hold: "2024-05-01T09:30:00.000Z".
std::string utcTimestamp(long long millisecondsSinceEpoch);
std::string currentUtcTimestamp();

// "in" for US and Canadian English, "mm" for every other locale.
std::string_view defaultUnitsForLocale(std::string_view locale);

}  // namespace brisle::model
