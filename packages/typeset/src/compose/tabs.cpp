// Tab stops: the layout of a tabbed line's parts and its width.

#include "brisle/typeset/compose/tabs.h"

#include <algorithm>
#include <cmath>

#include "brisle/typeset/segmentation/characters.h"

namespace brisle::typeset {
namespace {

// A stop must lie this far beyond the pen to be taken.
constexpr double STOP_MARGIN = 0.01;
constexpr double FALLBACK_TAB_WIDTH = 36;

TabAlign tabAlignOf(std::string_view align) {
  if (align == "center") return TabAlign::Center;
  if (align == "end") return TabAlign::End;
  if (align == "decimal") return TabAlign::Decimal;
  return TabAlign::Start;
}

bool byPosition(const TabStop& a, const TabStop& b) {
  return a.position < b.position;
}

}  // namespace

TabSettings tabSettings(const model::Value& tabStops, double defaultTabWidth,
                        std::u16string decimalSep) {
  TabSettings settings;
  for (const model::Value& stop : tabStops.elements()) {
    settings.stops.push_back({stop["position"].asNumber(0),
                              tabAlignOf(stop["align"].asStringView()), stop["leader"].asString()});
  }
  // Sorted once here, stably so that of two stops at one position the first
  // written wins, rather than on every measurement of a tabbed line.
  std::stable_sort(settings.stops.begin(), settings.stops.end(), byPosition);
  settings.defaultWidth = defaultTabWidth;
  settings.decimalSep = std::move(decimalSep);
  return settings;
}

TabLayout layoutTabs(const std::vector<double>& partWidths,
                     const std::vector<double>& decimalWidths, double pen0,
                     const TabSettings& tabs) {
  std::vector<TabStop> sorted;
  if (!std::is_sorted(tabs.stops.begin(), tabs.stops.end(), byPosition)) {
    sorted = tabs.stops;
    std::stable_sort(sorted.begin(), sorted.end(), byPosition);
  }
  const std::vector<TabStop>& stops = sorted.empty() ? tabs.stops : sorted;
  const double step = tabs.defaultWidth > 0 ? tabs.defaultWidth : FALLBACK_TAB_WIDTH;

  TabLayout layout;
  if (partWidths.empty()) return layout;
  layout.starts.push_back(pen0);
  for (std::size_t i = 1; i < partWidths.size(); ++i) {
    const double pen = layout.starts[i - 1] + partWidths[i - 1];
    auto stop = std::partition_point(stops.begin(), stops.end(), [&](const TabStop& candidate) {
      return candidate.position <= pen + STOP_MARGIN;
    });
    TabGap gap{pen, pen, ""};
    if (stop != stops.end()) {
      double start = stop->position;
      if (stop->align == TabAlign::End) start -= partWidths[i];
      if (stop->align == TabAlign::Center) start -= partWidths[i] / 2;
      if (stop->align == TabAlign::Decimal) start -= decimalWidths[i];
      gap.to = std::max(start, pen);
      gap.leader = stop->leader;
    } else {
      gap.to = (std::floor(pen / step + 0.000001) + 1) * step;
    }
    layout.starts.push_back(gap.to);
    layout.gaps.push_back(std::move(gap));
  }
  return layout;
}

double tabbedWidth(const ComposerText& text, std::size_t from, std::size_t to, double pen0,
                   const TabSettings& tabs) {
  std::vector<double> widths, decimals;
  std::size_t partStart = from;
  for (std::size_t i = from; i <= to; ++i) {
    if (i < to && text.text[i] != TAB) continue;
    std::size_t partEnd = i;
    if (i == to) {
      while (partEnd > partStart && isSpace(text.text[partEnd - 1]))
        --partEnd;
    }
    const double width = text.width(partStart, partEnd);
    double decimal = width;
    if (!tabs.decimalSep.empty()) {
      std::u16string_view part = text.text.substr(partStart, i - partStart);
      std::size_t sep = part.find(tabs.decimalSep);
      if (sep != std::u16string_view::npos) decimal = text.width(partStart, partStart + sep);
    }
    widths.push_back(width);
    decimals.push_back(decimal);
    partStart = i + 1;
  }
  TabLayout layout = layoutTabs(widths, decimals, pen0, tabs);
  return layout.starts.back() + widths.back() - pen0;
}

}  // namespace brisle::typeset
