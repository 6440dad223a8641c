// Tab stops: the layout of a tabbed line's parts and its width.

#include "brisle/typeset/compose/tabs.h"

#include <algorithm>
#include <cmath>
#include <memory>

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

// The stops by position: the settings' own when they are sorted (as
// `tabSettings` leaves them), else a sorted copy kept in `scratch`.
const std::vector<TabStop>& sortedStops(const TabSettings& tabs, std::vector<TabStop>& scratch) {
  if (std::is_sorted(tabs.stops.begin(), tabs.stops.end(), byPosition)) return tabs.stops;
  scratch = tabs.stops;
  std::stable_sort(scratch.begin(), scratch.end(), byPosition);
  return scratch;
}

double stepOf(const TabSettings& tabs) {
  return tabs.defaultWidth > 0 ? tabs.defaultWidth : FALLBACK_TAB_WIDTH;
}

// The tab before a part of the given widths, with the pen where the previous
// part ended: the first stop beyond the pen, or the next default stop.
TabGap gapBefore(double pen, double partWidth, double decimalWidth,
                 const std::vector<TabStop>& stops, double step) {
  auto stop = std::partition_point(stops.begin(), stops.end(), [&](const TabStop& candidate) {
    return candidate.position <= pen + STOP_MARGIN;
  });
  TabGap gap{pen, pen, ""};
  if (stop != stops.end()) {
    double start = stop->position;
    if (stop->align == TabAlign::End) start -= partWidth;
    if (stop->align == TabAlign::Center) start -= partWidth / 2;
    if (stop->align == TabAlign::Decimal) start -= decimalWidth;
    gap.to = std::max(start, pen);
    gap.leader = stop->leader;
  } else {
    gap.to = (std::floor(pen / step + 0.000001) + 1) * step;
  }
  return gap;
}

// Measures [from, to) as the greedy composer asks, with `to` growing from
// one call to the next: the parts before the last tab are placed once, so
// a line costs what its own text costs rather than that times its breaks.
class TabbedMeasure {
 public:
  TabbedMeasure(const ComposerText& text, double pen0, const TabSettings& tabs)
      : text_(text),
        pen0_(pen0),
        decimalSep_(tabs.decimalSep),
        stops_(sortedStops(tabs, sorted_)),
        step_(stepOf(tabs)) {}
  TabbedMeasure(const TabbedMeasure&) = delete;
  TabbedMeasure& operator=(const TabbedMeasure&) = delete;

  double width(std::size_t from, std::size_t to) {
    if (from != from_ || to < scanned_) restart(from);
    for (; scanned_ < to; ++scanned_) {
      if (text_.text[scanned_] != TAB) continue;
      const double partWidth = text_.width(partStart_, scanned_);
      const double start = startOf(partWidth, decimalWidth(scanned_, partWidth));
      previousEnd_ = start + partWidth;
      partStart_ = scanned_ + 1;
      first_ = false;
    }
    // The last part's trailing spaces hang past the line.
    std::size_t partEnd = to;
    while (partEnd > partStart_ && isSpace(text_.text[partEnd - 1]))
      --partEnd;
    const double partWidth = text_.width(partStart_, partEnd);
    return startOf(partWidth, decimalWidth(to, partWidth)) + partWidth - pen0_;
  }

 private:
  void restart(std::size_t from) {
    from_ = from;
    scanned_ = from;
    partStart_ = from;
    previousEnd_ = pen0_;
    first_ = true;
  }

  double startOf(double partWidth, double decimal) const {
    return first_ ? pen0_ : gapBefore(previousEnd_, partWidth, decimal, stops_, step_).to;
  }

  // The width before the decimal separator of the open part ending at `end`,
  // or the part's whole width.
  double decimalWidth(std::size_t end, double partWidth) const {
    if (decimalSep_.empty()) return partWidth;
    const std::size_t sep = text_.text.substr(partStart_, end - partStart_).find(decimalSep_);
    return sep == std::u16string_view::npos ? partWidth : text_.width(partStart_, partStart_ + sep);
  }

  ComposerText text_;
  double pen0_;
  std::u16string decimalSep_;
  std::vector<TabStop> sorted_;
  const std::vector<TabStop>& stops_;
  double step_;
  std::size_t from_ = 0;
  std::size_t scanned_ = 0;
  std::size_t partStart_ = 0;
  double previousEnd_ = 0;
  bool first_ = true;
};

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
  std::vector<TabStop> scratch;
  const std::vector<TabStop>& stops = sortedStops(tabs, scratch);
  const double step = stepOf(tabs);

  TabLayout layout;
  if (partWidths.empty()) return layout;
  layout.starts.push_back(pen0);
  for (std::size_t i = 1; i < partWidths.size(); ++i) {
    const double pen = layout.starts[i - 1] + partWidths[i - 1];
    TabGap gap = gapBefore(pen, partWidths[i], decimalWidths[i], stops, step);
    layout.starts.push_back(gap.to);
    layout.gaps.push_back(std::move(gap));
  }
  return layout;
}

double tabbedWidth(const ComposerText& text, std::size_t from, std::size_t to, double pen0,
                   const TabSettings& tabs) {
  return TabbedMeasure(text, pen0, tabs).width(from, to);
}

WidthFunction tabbedWidthFunction(const ComposerText& text, double pen0, const TabSettings& tabs) {
  auto measure = std::make_shared<TabbedMeasure>(text, pen0, tabs);
  return [measure](std::size_t from, std::size_t to) { return measure->width(from, to); };
}

}  // namespace brisle::typeset
