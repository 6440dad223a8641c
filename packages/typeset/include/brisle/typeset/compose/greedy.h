#pragma once

// The single-line composer: each line takes as many break opportunities as
// fit. It sets lines the optimal composer cannot (tabs, wrap slots) and
// catches the cases where no total-fit solution exists, so it must always
// advance: a word wider than the measure is cut at the last grapheme
// boundary that fits, one cluster at the very least.

#include <cstddef>

#include "brisle/typeset/compose/composer_text.h"
#include "brisle/typeset/compose/line_break.h"

namespace brisle::typeset {

// Fitting comparisons allow this much overshoot for rounding.
inline constexpr double GREEDY_EPSILON = 0.000001;

// The end of the line that starts at `from` in `available` points, measured
// with `width`.
LineBreak breakGreedy(const ComposerText& text, std::size_t from, double available,
                      const WidthFunction& width, const HyphenWidthFunction& hyphenWidth);

}  // namespace brisle::typeset
