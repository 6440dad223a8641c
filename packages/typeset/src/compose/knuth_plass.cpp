// The total-fit composer: item list and one Knuth–Plass pass.

#include "brisle/typeset/compose/knuth_plass.h"

#include <array>
#include <cmath>
#include <limits>

#include "brisle/typeset/segmentation/characters.h"

namespace brisle::typeset {
namespace {

// Stretch of the glue after a forced break: enough to make any short line
// before it perfectly fine.
constexpr double FILL_STRETCH = 1000000;
// Stretch, in ems, of the zero-width glue at a break without spaces (between
// ideographs, after a hard hyphen) in justified text.
constexpr double GAP_STRETCH_EMS = 0.1;
// Extra stretch, in ems, that ragged composition gives every line.
constexpr double RAGGED_STRETCH_EMS = 3;

ComposerItem box(double width, std::size_t pos) {
  return {ItemType::Box, width, 0, 0, 0, false, pos};
}

ComposerItem glue(double width, double stretch, double shrink, std::size_t pos) {
  return {ItemType::Glue, width, stretch, shrink, 0, false, pos};
}

// The width counts just for a line that ends at this item, as with the hyphen of a hyphenated
// break.
ComposerItem penalty(double width, double cost, bool flagged, std::size_t pos) {
  return {ItemType::Penalty, width, 0, 0, cost, flagged, pos};
}

// One way to end a line at a breakpoint, with the best demerits found for it. Nodes link back by
// index rather than by pointer, because the pool is a vector that may reallocate as it grows.
struct Node {
  std::ptrdiff_t item = -1;  // the breakpoint, -1 for the paragraph start
  std::size_t line = 0;      // lines before this node
  int fitness = 1;
  double totalWidth = 0;  // W, Y and Z after the break's discarded glue
  double totalStretch = 0;
  double totalShrink = 0;
  double demerits = 0;
  bool hyphenated = false;
  std::ptrdiff_t previous = -1;  // index in the node pool
};

bool isForced(const ComposerItem& item) {
  return item.type == ItemType::Penalty && item.penalty <= -INFINITE_PENALTY;
}

// Glue is a breakpoint just after a box. Glue that follows a penalty is therefore none, and the
// penalty alone decides whether the line may end there.
bool isLegalBreak(const std::vector<ComposerItem>& items, std::size_t b) {
  const ComposerItem& item = items[b];
  if (item.type == ItemType::Penalty) return item.penalty < INFINITE_PENALTY;
  return item.type == ItemType::Glue && b > 0 && items[b - 1].type == ItemType::Box;
}

// Classes run from tight (0) to very loose (3). Neighbouring lines are charged when their classes
// differ by more than one, so a line at ratio -0.6 next to one at 0.8 costs extra.
int fitnessClass(double ratio) {
  if (ratio < -0.5) return 0;
  if (ratio <= 0.5) return 1;
  if (ratio <= 1) return 2;
  return 3;
}

// Demerits grow steeply with the distance from the natural width: ratio 0.5 gives badness 12.5 and
// a base of 22.5 squared, 506.25. A penalty of 50 adds 2500 to that, a negative one lowers it, and
// a forced break changes nothing because there is no choice to weigh.
double lineDemerits(double ratio, const ComposerItem& breakItem) {
  double badness = 100 * std::pow(std::abs(ratio), 3);
  double base = (10 + badness) * (10 + badness);
  double cost = breakItem.type == ItemType::Penalty ? breakItem.penalty : 0;
  if (cost >= 0) return base + cost * cost;
  if (cost > -INFINITE_PENALTY) return base - cost * cost;
  return base;
}

}  // namespace

// Turns each stretch of text between two opportunities into a box followed by the items for its
// break. The items carry the opportunity's position, so a chosen item maps straight back to a text
// offset.
std::vector<ComposerItem> composerItems(const ComposerText& text, std::size_t from, Justify justify,
                                        const HyphenWidthFunction& hyphenWidth) {
  const bool justified = justify == Justify::Yes;
  std::vector<ComposerItem> items;
  std::size_t previous = text.measureStart(from);
  for (const BreakOpportunity& opportunity : text.breaks) {
    if (opportunity.pos <= previous) continue;
    const std::size_t pos = opportunity.pos;
    std::size_t contentEnd = pos;
    // Trailing spaces are split off the box so that they can become glue, which vanishes when the
    // line breaks there.
    while (contentEnd > previous && isSpace(text.text[contentEnd - 1]))
      --contentEnd;
    const double content = text.width(previous, contentEnd);
    const double space = text.width(contentEnd, pos);
    if (content > 0 || contentEnd > previous) items.push_back(box(content, pos));

    if (opportunity.required) {
      // This penalty forbids a break and separates the fill glue from the box before it. Without
      // it that glue would be a legal break of its own, ahead of the forced one.
      items.push_back(penalty(0, INFINITE_PENALTY, false, pos));
      items.push_back(glue(0, FILL_STRETCH, 0, pos));
      items.push_back(penalty(0, -INFINITE_PENALTY, false, pos));
    } else if (opportunity.hyphen) {
      items.push_back(penalty(hyphenWidth ? hyphenWidth(pos) : 0, HYPHEN_PENALTY, true, pos));
    } else if (space > 0) {
      // In justified text a space of 6 may grow by 3 or shrink by 2; in ragged text spaces keep
      // their width.
      items.push_back(glue(space, justified ? space / 2 : 0, justified ? space / 3 : 0, pos));
    } else {
      // The break is at the penalty and the glue after it is discarded. When the line runs on
      // instead, the glue stays in it and offers its stretch.
      items.push_back(penalty(0, 0, false, pos));
      items.push_back(glue(0, justified ? GAP_STRETCH_EMS * text.baseSize : 0, 0, pos));
    }
    previous = pos;
  }
  return items;
}

// Runs through the items with a list of active nodes, the line starts still in reach. Each legal
// break is tried as the end of a line from each active node, whose measures are the running totals
// minus the node's own. Returns nothing when no chain of lines within the tolerance reaches the
// last item.
std::optional<std::vector<LineBreak>> composeItems(const std::vector<ComposerItem>& items,
                                                   const LineWidthFunction& lineWidth,
                                                   double tolerance, double extraStretch) {
  constexpr double INFINITY_RATIO = std::numeric_limits<double>::infinity();
  std::vector<Node> pool{Node{}};
  std::vector<std::size_t> active{0};
  double totalWidth = 0, totalStretch = 0, totalShrink = 0;

  for (std::size_t b = 0; b < items.size(); ++b) {
    const ComposerItem& item = items[b];
    if (isLegalBreak(items, b)) {
      const bool forced = isForced(item);
      const bool flagged = item.type == ItemType::Penalty && item.flagged;
      std::array<std::optional<Node>, 4> best;
      std::vector<std::size_t> surviving;
      for (std::size_t index : active) {
        const Node& from = pool[index];
        double width = totalWidth - from.totalWidth;
        if (item.type == ItemType::Penalty) width += item.width;
        const double target = lineWidth(from.line);
        double ratio = 0;
        // The ratio is the share of the available stretch or shrink that the line uses. A line of
        // 94 in a target of 100 with stretch 12 gets 0.5; one of 104 with shrink 8 gets -0.5.
        // Without any stretch or shrink the ratio is infinite.
        if (width < target) {
          double stretch = totalStretch - from.totalStretch + extraStretch;
          ratio = stretch > 0 ? (target - width) / stretch : INFINITY_RATIO;
        } else if (width > target) {
          double shrink = totalShrink - from.totalShrink;
          ratio = shrink > 0 ? (target - width) / shrink : -INFINITY_RATIO;
        }
        // A start is given up once its line cannot shrink enough, and at a forced break all starts
        // are, because no line may run across it.
        if (!(ratio < -1 || forced)) surviving.push_back(index);
        if (ratio < -1 || ratio > tolerance) continue;

        double demerits = lineDemerits(ratio, item);
        if (flagged && from.hyphenated) demerits += CONSECUTIVE_HYPHEN_DEMERITS;
        const int fitness = fitnessClass(ratio);
        if (std::abs(fitness - from.fitness) > 1) demerits += FITNESS_DEMERITS;
        demerits += from.demerits;
        // One winner is kept per fitness class rather than one per break, since a dearer node may
        // fit the next line better and come out cheaper in total.
        std::optional<Node>& kept = best[static_cast<std::size_t>(fitness)];
        if (!kept || demerits < kept->demerits) {
          kept = Node{
              static_cast<std::ptrdiff_t>(b),    from.line + 1, fitness, 0, 0, 0, demerits, flagged,
              static_cast<std::ptrdiff_t>(index)};
        }
      }

      // The next line starts after the glue that this break discards.
      double afterWidth = totalWidth, afterStretch = totalStretch, afterShrink = totalShrink;
      for (std::size_t i = b; i < items.size(); ++i) {
        const ComposerItem& next = items[i];
        // The scan begins at the break itself, so a break at glue drops that glue too. The test on
        // i lets it pass a forced break that it starts from, yet stop at the next one.
        if (next.type == ItemType::Box || (i > b && isForced(next))) break;
        if (next.type != ItemType::Glue) continue;
        afterWidth += next.width;
        afterStretch += next.stretch;
        afterShrink += next.shrink;
      }
      active = std::move(surviving);
      for (std::optional<Node>& candidate : best) {
        if (!candidate) continue;
        candidate->totalWidth = afterWidth;
        candidate->totalStretch = afterStretch;
        candidate->totalShrink = afterShrink;
        pool.push_back(*candidate);
        active.push_back(pool.size() - 1);
      }
      if (active.empty()) return std::nullopt;
    }
    // Penalty widths stay out of the totals, else the hyphens of breaks not taken would widen the
    // line.
    if (item.type != ItemType::Penalty) totalWidth += item.width;
    if (item.type == ItemType::Glue) {
      totalStretch += item.stretch;
      totalShrink += item.shrink;
    }
  }

  const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(items.size()) - 1;
  std::optional<std::size_t> chosen;
  for (std::size_t index : active) {
    // Nodes from earlier breaks can still be active here, but just those at the last item cover
    // the whole text.
    if (pool[index].item != last) continue;
    if (!chosen || pool[index].demerits < pool[*chosen].demerits) chosen = index;
  }
  if (!chosen) return std::nullopt;

  std::vector<LineBreak> breaks;
  // The links lead from the last line to the first and end at the start node, whose item is -1 and
  // which is no break itself.
  for (std::ptrdiff_t index = static_cast<std::ptrdiff_t>(*chosen); pool[index].item >= 0;
       index = pool[index].previous) {
    const ComposerItem& breakItem = items[static_cast<std::size_t>(pool[index].item)];
    breaks.push_back({breakItem.pos, pool[index].hyphenated});
  }
  std::vector<LineBreak> ordered;
  for (auto it = breaks.rbegin(); it != breaks.rend(); ++it) {
    // Several items can share one position, so breaks with an equal end are merged into the first
    // of them.
    if (!ordered.empty() && ordered.back().end == it->end) continue;
    ordered.push_back(*it);
  }
  return ordered;
}

std::optional<std::vector<LineBreak>> composeOptimal(const ComposerText& text, std::size_t from,
                                                     const LineWidthFunction& lineWidth,
                                                     const OptimalOptions& options) {
  std::vector<ComposerItem> items = composerItems(text, from, options.justify, options.hyphenWidth);
  if (items.empty()) return std::vector<LineBreak>{{text.length(), false}};
  // Ragged lines get stretch that no glue provides: at base size 12 each line may fall 36 short
  // before its ratio exceeds 1.
  const double extraStretch =
      options.justify == Justify::Yes ? 0 : RAGGED_STRETCH_EMS * text.baseSize;
  // The second tolerance is tried when the first finds no solution, on the same items. If both
  // fail, the caller gets nothing and must break the lines another way.
  for (double tolerance : {FIRST_TOLERANCE, SECOND_TOLERANCE}) {
    if (auto breaks = composeItems(items, lineWidth, tolerance, extraStretch)) return breaks;
  }
  return std::nullopt;
}

}  // namespace brisle::typeset
