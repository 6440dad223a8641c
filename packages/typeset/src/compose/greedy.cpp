// The single-line composer and the plain width measure.

#include "brisle/typeset/compose/greedy.h"

#include <algorithm>
#include <optional>

#include "brisle/typeset/segmentation/characters.h"

namespace brisle::typeset {

WidthFunction naturalWidth(const ComposerText& text) {
  return [text](std::size_t from, std::size_t to) {
    while (to > from && isSpace(text.text[to - 1]))
      --to;
    return text.width(from, to);
  };
}

LineBreak breakGreedy(const ComposerText& text, std::size_t from, double available,
                      const WidthFunction& width, const HyphenWidthFunction& hyphenWidth) {
  if (from >= text.length()) return {text.length(), false};
  const std::size_t start = text.measureStart(from);
  const double limit = available + GREEDY_EPSILON;

  // Opportunities ascend: the line's own start after the ones behind it, so
  // the work for a line is proportional to that line.
  const auto ahead = std::partition_point(
      text.breaks.begin(), text.breaks.end(),
      [start](const BreakOpportunity& opportunity) { return opportunity.pos <= start; });
  std::optional<LineBreak> candidate;
  for (auto it = ahead; it != text.breaks.end(); ++it) {
    const BreakOpportunity& opportunity = *it;
    double needed = width(start, opportunity.pos);
    if (opportunity.hyphen && hyphenWidth) needed += hyphenWidth(opportunity.pos);
    if (needed > limit) break;
    candidate = LineBreak{opportunity.pos, opportunity.hyphen};
    if (opportunity.required) break;
  }
  if (candidate) return *candidate;

  // Even the first opportunity overflows: cut the word between clusters,
  // keeping at least one so that every line advances.
  const std::size_t firstOpportunity = ahead != text.breaks.end() ? ahead->pos : text.length();
  auto nextBoundary = [&](std::size_t offset) {
    std::size_t next = offset + 1;
    while (next < text.length() && !text.graphemes[next])
      ++next;
    return next;
  };
  std::size_t end = nextBoundary(start);
  while (end < text.length()) {
    std::size_t next = nextBoundary(end);
    if (next > firstOpportunity || width(start, next) > limit) break;
    end = next;
  }
  return {end, false};
}

}  // namespace brisle::typeset
