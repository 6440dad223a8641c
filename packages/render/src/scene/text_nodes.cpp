// The text of a frame or table cell as scene nodes, line by line: the
// highlight bands behind the glyphs, the glyph runs, the underlines and
// strikethroughs over them, and the link areas that the exporters turn into
// annotations and anchors.

#include <algorithm>
#include <cmath>
#include <string>

#include "brisle/render/page_scene.h"
#include "brisle/render/scene_paint.h"
#include "scene/scene_building.h"

namespace brisle::render {

namespace {

// Neighbouring runs of one link whose areas are this close count as one.
constexpr double LINK_MERGE_DISTANCE = 0.5;

// The caller passes the top edge because the two kinds of decoration measure y differently: a
// highlight's y is already its top, while an underline or strikethrough has its y at the middle of
// the stroke. With y 100 and thickness 2, such a line gets top 99 and covers 99 to 101.
SceneNode decorationNode(const typeset::Decoration& decoration, double top,
                         const model::Value& swatchesOrDoc) {
  PathNode node;
  node.path = rectanglePath(decoration.x, top, decoration.width, decoration.thickness);
  Paint paint;
  paint.color = resolveSceneColor(decoration.color, swatchesOrDoc);
  node.fill = paint;
  return SceneNode{std::move(node)};
}

// Link areas are collected per line, so a link that wraps yields one area on each line it touches.
// A run without a link or without glyphs resets merging, which keeps two areas apart even when
// their edges would meet.
void lineLinks(const typeset::LineLayout& line, SceneNodes& out) {
  std::vector<LinkNode> links;
  bool merging = false;
  for (const typeset::GlyphRun& run : line.runs) {
    if (run.link.empty() || run.glyphs.empty()) {
      merging = false;
      continue;
    }
    double left = run.glyphs.front().x;
    double right = left;
    // The extent is searched over all glyphs instead of taken from the first and last, so it also
    // holds when the glyphs are not stored from left to right.
    for (const typeset::PositionedGlyph& glyph : run.glyphs) {
      left = std::min(left, glyph.x);
      right = std::max(right, glyph.x + glyph.advance);
    }
    // Merging is set after a push or a merge, so links.back() exists here. An area ending at 50
    // absorbs a run starting at 50.4 but not one starting at 50.6, nor one that overlaps it by
    // more than the distance.
    if (merging && links.back().url == run.link &&
        std::abs(links.back().x + links.back().width - left) <= LINK_MERGE_DISTANCE) {
      LinkNode& previous = links.back();
      // Both edges are worked out before previous.x changes, because the right edge is derived
      // from the old x and width.
      double mergedLeft = std::min(previous.x, left);
      double mergedRight = std::max(previous.x + previous.width, right);
      previous.x = mergedLeft;
      previous.width = mergedRight - mergedLeft;
    } else {
      links.push_back(LinkNode{run.link, left, line.baseline - line.ascent, right - left,
                               line.ascent + line.descent});
    }
    merging = true;
  }
  for (LinkNode& link : links)
    out.push_back(SceneNode{std::move(link)});
}

}  // namespace

// For an item from a master, the layout made for this page, keyed "pageId/itemId", wins over the
// shared one keyed by the item id alone. The result points into the layout, so it must not outlive
// it.
const typeset::FrameLayout* frameLayoutFor(const typeset::DocumentLayout* layout,
                                           std::string_view pageId, std::string_view itemId,
                                           bool fromMaster) {
  if (!layout) return nullptr;
  if (fromMaster) {
    std::string key(pageId);
    key += '/';
    key += itemId;
    auto found = layout->frames.find(key);
    if (found != layout->frames.end()) return &found->second;
  }
  auto found = layout->frames.find(itemId);
  return found == layout->frames.end() ? nullptr : &found->second;
}

void frameTextNodes(const model::Value& swatchesOrDoc,
                    const std::vector<typeset::LineLayout>& lines, SceneNodes& out) {
  using typeset::DecorationKind;
  for (const typeset::LineLayout& line : lines) {
    for (const typeset::Decoration& decoration : line.decorations)
      if (decoration.kind == DecorationKind::Highlight)
        out.push_back(decorationNode(decoration, decoration.y, swatchesOrDoc));
    for (const typeset::GlyphRun& run : line.runs)
      if (!run.glyphs.empty())
        out.push_back(SceneNode{GlyphsNode{run, resolveSceneColor(run.color, swatchesOrDoc)}});
    for (const typeset::Decoration& decoration : line.decorations)
      if (decoration.kind != DecorationKind::Highlight)
        out.push_back(
            decorationNode(decoration, decoration.y - decoration.thickness / 2, swatchesOrDoc));
    lineLinks(line, out);
  }
}

}  // namespace brisle::render
