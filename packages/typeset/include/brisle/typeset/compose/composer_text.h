#pragma once

// What the composers read of a prepared paragraph: its text, the running sum
// of advances, the break opportunities and the grapheme boundaries. Keeping
// the composers on this view, rather than on the whole prepared paragraph,
// keeps them pure arithmetic over offsets and widths; prepared_composer.h
// makes the view of a prepared paragraph.
//
// Offsets are UTF-16 code units of the paragraph text; widths are points.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "brisle/typeset/segmentation/line_break.h"

namespace brisle::typeset {

struct ComposerText {
  std::u16string_view text;
  std::span<const double> prefix;  // text.size() + 1 running sums of advances
  std::span<const BreakOpportunity> breaks;
  std::span<const std::uint8_t> graphemes;  // text.size() + 1 cluster-start flags
  std::size_t dropCapEnd = 0;               // the drop cap is [0, dropCapEnd); 0 for none
  double baseSize = 11;                     // the paragraph's base font size

  std::size_t length() const { return text.size(); }
  // The advance sum of [a, b).
  double width(std::size_t a, std::size_t b) const { return prefix[b] - prefix[a]; }
  // Where a line starting at `from` begins to be measured: the drop cap
  // stands in the indent, not in the first line.
  std::size_t measureStart(std::size_t from) const {
    return from == 0 && dropCapEnd > 0 ? dropCapEnd : from;
  }
};

// Width of the text [from, to) as a line would show it.
using WidthFunction = std::function<double(std::size_t from, std::size_t to)>;
// Width of the hyphen a break at the offset adds.
using HyphenWidthFunction = std::function<double(std::size_t pos)>;
// Available width of the i-th line of a composition.
using LineWidthFunction = std::function<double(std::size_t line)>;

// [from, to) without its trailing space characters.
WidthFunction naturalWidth(const ComposerText& text);

}  // namespace brisle::typeset
