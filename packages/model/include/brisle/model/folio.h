#pragma once

// Page numbers. Sections renumber the pages from their start page on; the
// folio of a page is its section's prefix and its number in the section's
// format, or its plain position when no section governs it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "brisle/model/value.h"

namespace brisle::model {

struct SectionStart {
  Value section;
  std::size_t startIndex = 0;
};

// The section that governs the page: among sections whose start page
// exists at or before it, the one starting last (the later entry on a tie).
std::optional<SectionStart> sectionAt(const Value& doc, std::size_t pageIndex);

// "decimal", "lower-roman", "upper-roman", "lower-alpha" or "upper-alpha";
// numbers below 1 (and unknown formats) are written in decimal, roman
// numerals stop at 3999.
std::string formatNumber(double number, std::string_view format);

enum class FolioSuppression : std::uint8_t { Honour, Ignore };

// The page's number text; empty for a page with `suppressFolio` unless
// suppression is ignored (panels show the number anyway).
std::string folioText(const Value& doc, std::size_t pageIndex,
                      FolioSuppression suppression = FolioSuppression::Honour);

}  // namespace brisle::model
