/*
 * Turns the glyphs of one piece into a box per grapheme. Glyph advances first give each cluster a
 * left and right edge, and each cluster then shares its width among the graphemes it covers. Boxes
 * are appended in logical order, also for right-to-left pieces.
 */
#include "grapheme_boxes.h"

#include <algorithm>
#include <map>

namespace brisle::typeset {

void appendGraphemeBoxes(std::span<const ShapedGlyph> glyphs, double x, std::size_t start,
                         std::size_t end, bool rtl, std::span<const std::uint8_t> graphemes,
                         std::vector<GraphemeBox>& out) {
  double width = 0;
  for (const ShapedGlyph& glyph : glyphs)
    width += glyph.ax;
  const double startEdge = rtl ? x + width : x;

  // Extent of every cluster from its glyphs' pen positions.
  struct Extent {
    double left;
    double right;
  };
  std::map<std::size_t, Extent> clusters;
  double pen = x;
  for (const ShapedGlyph& glyph : glyphs) {
    if (glyph.cluster >= 0) {
      auto offset = static_cast<std::size_t>(glyph.cluster);
      auto [it, inserted] = clusters.try_emplace(offset, Extent{pen, pen + glyph.ax});
      if (!inserted) {
        it->second.left = std::min(it->second.left, pen);
        it->second.right = std::max(it->second.right, pen + glyph.ax);
      }
    }
    pen += glyph.ax;
  }

  // Without a glyph tied to the text, each grapheme still gets a box, with no width, at the edge
  // where the piece starts.
  if (clusters.empty()) {
    for (std::size_t i = start; i < end;) {
      std::size_t next = i + 1;
      while (next < end && !graphemes[next])
        ++next;
      out.push_back({i, next, startEdge, startEdge, rtl});
      i = next;
    }
    return;
  }
  // Text before the first cluster gets an empty extent, so that the boxes cover the piece from its
  // start.
  if (clusters.begin()->first > start) clusters.emplace(start, Extent{startEdge, startEdge});

  for (auto it = clusters.begin(); it != clusters.end(); ++it) {
    const std::size_t from = it->first;
    const std::size_t to = std::next(it) == clusters.end() ? end : std::next(it)->first;
    std::vector<std::size_t> starts{from};
    for (std::size_t i = from + 1; i < to; ++i) {
      if (graphemes[i]) starts.push_back(i);
    }
    // A ligature 12 wide at x 10 over three graphemes gives boxes from 10, 14 and 18; right to
    // left, the first grapheme takes 18 to 22.
    const double share = (it->second.right - it->second.left) / static_cast<double>(starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k) {
      const std::size_t boxEnd = k + 1 < starts.size() ? starts[k + 1] : to;
      const double left = rtl ? it->second.right - share * static_cast<double>(k + 1)
                              : it->second.left + share * static_cast<double>(k);
      out.push_back({starts[k], boxEnd, left, left + share, rtl});
    }
  }
}

}  // namespace brisle::typeset
