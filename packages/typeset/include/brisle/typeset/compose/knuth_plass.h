#pragma once

// The optimal (total-fit) composer of Knuth and Plass, "Breaking Paragraphs
// into Lines" (1981).
//
// The rest of a paragraph becomes a list of boxes (unbreakable content),
// glue (spaces that may stretch or shrink, and where a line may end) and
// penalties (other places to end a line, at a cost). A pass walks the list
// once, keeping a list of active nodes — feasible ends of earlier lines — and
// at every legal breakpoint rates the line from each active node by its
// adjustment ratio, keeping for each of four fitness classes the cheapest
// way to get there. The cheapest node at the paragraph's end, followed back
// through its predecessors, gives the breaks. Work is linear in the item
// count times the active-list length, and widths are prefix-sum
// differences, so building the list is a single pass over the break
// opportunities.
//
// Ragged text is composed too: every line gets three ems of extra stretch
// and no shrink, so the search evens out the ragged edge without ever
// setting a line wider than its measure. A pass fails when a word is wider
// than the measure (no feasible line remains); the caller then falls back
// to the greedy composer, which breaks inside the word.

#include <cstddef>
#include <optional>
#include <vector>

#include "brisle/typeset/compose/composer_text.h"
#include "brisle/typeset/compose/line_break.h"

namespace brisle::typeset {

enum class ItemType : unsigned char { Box, Glue, Penalty };

struct ComposerItem {
  ItemType type = ItemType::Box;
  double width = 0;
  double stretch = 0;
  double shrink = 0;
  double penalty = 0;
  bool flagged = false;  // a hyphen penalty
  std::size_t pos = 0;   // the break opportunity the item belongs to

  friend bool operator==(const ComposerItem&, const ComposerItem&) = default;
};

// Penalties at or above this forbid a break; at or below its negation force one.
inline constexpr double INFINITE_PENALTY = 10000;
// Penalty of ending a line at a hyphenation point.
inline constexpr double HYPHEN_PENALTY = 50;
// Extra demerits of two hyphenated lines in a row.
inline constexpr double CONSECUTIVE_HYPHEN_DEMERITS = 3000;
// Extra demerits of adjacent lines more than one fitness class apart.
inline constexpr double FITNESS_DEMERITS = 100;
// The adjustment-ratio limits tried in turn.
inline constexpr double FIRST_TOLERANCE = 1.5;
inline constexpr double SECOND_TOLERANCE = 4;

enum class Justify : bool { No, Yes };

struct OptimalOptions {
  Justify justify = Justify::No;
  HyphenWidthFunction hyphenWidth;  // none: hyphens have no width
};

// The item list of the text from `from` to the paragraph's end.
std::vector<ComposerItem> composerItems(const ComposerText& text, std::size_t from, Justify justify,
                                        const HyphenWidthFunction& hyphenWidth);

// One pass over an item list with the adjustment-ratio limit `tolerance`;
// `extraStretch` is added to every line's stretch. None when no composition
// stays within the limit.
std::optional<std::vector<LineBreak>> composeItems(const std::vector<ComposerItem>& items,
                                                   const LineWidthFunction& lineWidth,
                                                   double tolerance, double extraStretch);

// The breaks of the paragraph from `from` to its end, trying both tolerances;
// none when neither succeeds.
std::optional<std::vector<LineBreak>> composeOptimal(const ComposerText& text, std::size_t from,
                                                     const LineWidthFunction& lineWidth,
                                                     const OptimalOptions& options);

}  // namespace brisle::typeset
