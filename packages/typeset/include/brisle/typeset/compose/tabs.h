#pragma once

// Tab stops. A line with tabs is cut at every TAB into parts; each part after
// a tab starts at the first stop beyond the pen (aligned by its start, end,
// centre or decimal separator) or, past the last stop, at the next multiple
// of the default tab width. Positions are points from the paragraph's start
// indent, the scale of `pen0` (indents.h).

#include <cstddef>
#include <string>
#include <vector>

#include "brisle/model/value.h"
#include "brisle/typeset/compose/composer_text.h"

namespace brisle::typeset {

enum class TabAlign : unsigned char { Start, Center, End, Decimal };

struct TabStop {
  double position = 0;
  TabAlign align = TabAlign::Start;
  std::string leader;  // UTF-8; empty for none
};

struct TabSettings {
  std::vector<TabStop> stops;
  double defaultWidth = 36;
  std::u16string decimalSep = u".";
};

struct TabGap {
  double from = 0;
  double to = 0;
  std::string leader;
};

struct TabLayout {
  std::vector<double> starts;  // pen position of each part, the first being pen0
  std::vector<TabGap> gaps;    // one per tab
};

// The paragraph's `tabStops` records and `defaultTabWidth`.
TabSettings tabSettings(const model::Value& tabStops, double defaultTabWidth,
                        std::u16string decimalSep);

// Part widths and decimal widths (the width before the decimal separator, or
// the whole width) are given for every part; there is one tab fewer.
TabLayout layoutTabs(const std::vector<double>& partWidths,
                     const std::vector<double>& decimalWidths, double pen0,
                     const TabSettings& tabs);

// Width of [from, to) set with tabs from the pen position `pen0`.
double tabbedWidth(const ComposerText& text, std::size_t from, std::size_t to, double pen0,
                   const TabSettings& tabs);
// The same measure for a line breaker that asks about one start with growing
// ends: each call costs only the text since the previous one. The function
// refers to `text` and `tabs`, which must outlive it.
WidthFunction tabbedWidthFunction(const ComposerText& text, double pen0, const TabSettings& tabs);

}  // namespace brisle::typeset
